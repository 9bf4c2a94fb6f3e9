// The real window with the real connection thread at the edges of their
// hand-over: a search asked for as soon as a list has come, a quit while a
// request waits for the worker, a quit as listening begins, and a late tick
// of the window's timeout timer. Ports are pseudo-terminals played by the
// simulated devices.
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>
#include <QTimerEvent>

#include <atomic>
#include <memory>
#include <string>

#include "bootsim/boot_program.h"
#include "firmware/header.h"
#include "serialsim/link_frame.h"
#include "serialsim/simulated_device.h"
#include "window_work_fixture.h"

namespace NWindowWork {
namespace {

const char* const NO_PORT = "/dev/qft-no-such-port";
const char* const TERMINATED_TRACE = "device connection thread did not return, terminated";

std::atomic<bool> g_bTerminated{false};

// Debug traces are dropped, as the program's handler does; the quit
// sequence's trace of a terminated thread is noted.
void noteTermination(QtMsgType a_eType, const QMessageLogContext&, const QString& a_roText)
{
    if (a_roText.contains(TERMINATED_TRACE))
        g_bTerminated = true;
    if (a_eType != QtDebugMsg && a_eType != QtInfoMsg)
        fprintf(stderr, "%s\n", qPrintable(a_roText));
}

// Calls a_oSlot on the worker, at the end of each of its cycles.
QMetaObject::Connection onEveryCycle(const std::function<void(int)>& a_oSlot)
{
    return QObject::connect(
        &thread(), &NDeviceConnection::CDeviceConnectionThread::updateProgress, &thread(),
        [a_oSlot](int, int a_iMaximum, int) { a_oSlot(a_iMaximum); }, Qt::DirectConnection);
}

class WindowThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_bTerminated = false;
        qInstallMessageHandler(noteTermination);
    }

    void TearDown() override
    {
        if (m_poWindow != nullptr && thread().isRunning())
            quit();
        delete m_poWindow;
        m_poWindow = nullptr;
        qInstallMessageHandler(nullptr);
    }

    // A new window; its first search (no port in this machine) has ended.
    void build()
    {
        CGlobal::instance()->loadSettings();
        m_poWindow = new CPexoMainWindow(nullptr);
        ASSERT_TRUE(waitUntil([this] { return TAccess::deviceListReady(m_poWindow); }));
    }

    // The quit action's sequence; its duration in ms.
    qint64 quit()
    {
        QElapsedTimer oClock;
        oClock.start();
        QMetaObject::invokeMethod(m_poWindow, "onActionQuit", Qt::DirectConnection);
        return oClock.elapsed();
    }

    // As the user does: a port typed into the box, confirmed with Return.
    void choosePort(const QString& a_oPort)
    {
        QComboBox* poPorts = m_poWindow->findChild<QComboBox*>("comboBoxPortSelection");
        ASSERT_TRUE(poPorts->isEnabled());
        poPorts->lineEdit()->clear();
        QTest::keyClicks(poPorts->lineEdit(), a_oPort);
        QTest::keyClick(poPorts->lineEdit(), Qt::Key_Return);
    }

    QAction* action(const QString& a_oText) { return NPexoTest::findAction(m_poWindow, a_oText); }

    CPexoMainWindow* m_poWindow = nullptr;
};

// The user chooses a port again as soon as the list has enabled the box.
// With the worker slowed, as on a busy machine, the gap between the list
// and the end of the search is one that the choice lands in every time.
TEST_F(WindowThreadTest, SearchChosenAsSoonAsTheListCameIsCarriedOut)
{
    build();
    for (int iSleepMs : {0, 30}) {
        SCOPED_TRACE("worker cycle lengthened by " + std::to_string(iSleepMs) + " ms");
        const QMetaObject::Connection oSlow = onEveryCycle([iSleepMs](int) { QThread::msleep(iSleepMs); });
        int iLists = 0;
        // After the window's own receiver, so that the box is enabled.
        const QMetaObject::Connection oOnList = QObject::connect(
            &thread(), &NDeviceConnection::CDeviceConnectionThread::deviceListUpdateReady, m_poWindow,
            [&](TDeviceList) {
                if (++iLists == 1)
                    choosePort(NO_PORT);
            });
        choosePort(NO_PORT);
        EXPECT_TRUE(waitUntil([&] { return iLists == 2 && TAccess::deviceListReady(m_poWindow); }, 30000));
        QObject::disconnect(oOnList);
        QObject::disconnect(oSlow);
        EXPECT_NE(m_poWindow->findChild<QLabel*>("labelDeviceList")->text(), "Device list not ready, yet.");
        EXPECT_TRUE(m_poWindow->findChild<QComboBox*>("comboBoxPortSelection")->isEnabled());
    }
}

// A download handler whose user pressed Cancel drops the link while its
// attempts run; the user quits during that wait. The program ends within a
// few seconds: the quit runs inside the handler's wait, which then returns.
TEST_F(WindowThreadTest, QuitWhileTheLinkIsDroppedDuringItsAttemptsEndsTheProgram)
{
    build();
    m_poWindow->show();
    NSerialSim::CSimulatedDevice oDevice;
    oDevice.setIgnoreConnectionRequests(true);
    const auto isRequest = [](const NSerialSim::SRecordedFrame& a_roFrame) {
        return a_roFrame.isCommand(NSerialSim::COMMAND_CONN_REQUEST);
    };
    // The user quits once an attempt runs (the device has its request),
    // which is while the drop waits.
    QTimer oQuitOnAttempt;
    QObject::connect(&oQuitOnAttempt, &QTimer::timeout, m_poWindow, [&] {
        if (oDevice.countFrames(isRequest) == 0)
            return;
        oQuitOnAttempt.stop();
        action("&Quit")->trigger();
    });
    bool bDropReturned = false;
    QTimer::singleShot(0, m_poWindow, [&] {
        thread().doPortLinkConnection(QString::fromStdString(oDevice.portPath()));
        oQuitOnAttempt.start(1);
        thread().doPortLinkDisconnection();
        bDropReturned = true;
    });
    QElapsedTimer oClock;
    oClock.start();
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_LT(oClock.elapsed(), 8000);
    EXPECT_TRUE(bDropReturned);
    EXPECT_TRUE(thread().isFinished());
    EXPECT_FALSE(g_bTerminated);
    EXPECT_FALSE(oQuitOnAttempt.isActive()) << "no attempt was heard";
    EXPECT_GE(oDevice.countFrames(isRequest), 1u);
}

// The user quits just as a search begins to listen on a silent port: the
// quit's one tick may come before the listening window opens. Each round
// quits a little later after the search's first cycle, so that some land
// between the tick and the opening; none freezes the window until the
// quit's limit, and the thread is never terminated.
TEST_F(WindowThreadTest, QuitAsListeningOnASilentPortBeginsEndsAtOnce)
{
    NBootSim::CBootProgram oSilent;
    oSilent.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CSilentPhase));
    oSilent.start();
    const QString oPort = QString::fromStdString(oSilent.portPath());
    for (int iRound = 0; iRound < 40; ++iRound) {
        SCOPED_TRACE("round " + std::to_string(iRound));
        build();
        std::atomic<bool> bEntered{false};
        // The search's first cycle (3 probes of one port) is over.
        const QMetaObject::Connection oCycle = onEveryCycle([&bEntered](int a_iMaximum) {
            if (a_iMaximum == 3)
                bEntered = true;
        });
        choosePort(oPort);
        QDeadlineTimer oDeadline(10000);
        while (!bEntered && !oDeadline.hasExpired())
            QThread::yieldCurrentThread();
        ASSERT_TRUE(bEntered);
        // Busy, as a user's click handled at that moment would find it.
        QElapsedTimer oDelay;
        oDelay.start();
        while (oDelay.nsecsElapsed() < iRound * 100000LL) {
        }
        const qint64 i64QuitMs = quit();
        QObject::disconnect(oCycle);
        EXPECT_LT(i64QuitMs, 5000);
        EXPECT_FALSE(g_bTerminated);
        ASSERT_TRUE(thread().isFinished());
        delete m_poWindow;
        m_poWindow = nullptr;
    }
    // Nothing was ever written to the silent port's device.
    EXPECT_TRUE(oSilent.line().bytesFromTool().empty());
}

// A boot program that sends its header some time after the answer.
class CPausePhase : public NBootSim::CBootPhase
{
public:
    NBootSim::EPhaseResult run(NBootSim::CBootLine& a_roLine, NBootSim::SBootSession&, std::mutex&) override
    {
        (void)a_roLine.read(4096, 500);
        return NBootSim::E_PHASE_NEXT;
    }
};

// The request window's timer fires while the GUI thread is busy, and its
// tick is handled only after the worker has heard the request, answered it
// and opened the header window: the boot program is listed all the same.
TEST_F(WindowThreadTest, LateTickOfTheRequestWindowLeavesTheHeaderWindowOpen)
{
    NBootSim::CBootProgram oBoot;
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CAnnouncePhase(NBootSim::SAnnounceOptions())));
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new CPausePhase));
    NFirmware::CHeader oBootHeader;
    oBootHeader.getDeviceID() = CDeviceID(2, 1, 1);
    NBootSim::SHeaderOptions oHeader;
    ASSERT_EQ(oBootHeader.serialize(oHeader.m_oHeader.data(), static_cast<quint8>(oHeader.m_oHeader.size())), 1u);
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CHeaderPhase(oHeader)));

    // Made before the window's own connections, so that this runs before the
    // window kills its timer: the timer's tick is still its own.
    QObject oEarly;
    std::atomic<int> iWindowsOpened{0};
    QObject::connect(
        &thread(), &NDeviceConnection::CDeviceConnectionThread::startTimeoutTimer, &oEarly,
        [&] {
            // The boot program announces once the tool listens.
            if (++iWindowsOpened == 1)
                oBoot.start();
        },
        Qt::DirectConnection);
    bool bLateTickSent = false;
    QObject::connect(&thread(), &NDeviceConnection::CDeviceConnectionThread::killTimeoutTimer, &oEarly, [&] {
        if (bLateTickSent || m_poWindow == nullptr)
            return;
        bLateTickSent = true;
        EXPECT_TRUE(NSerialSim::waitUntil([&] { return iWindowsOpened.load() >= 2; }, 5000));
        QTimerEvent oTick(TAccess::timeoutTimerId(m_poWindow));
        QCoreApplication::sendEvent(m_poWindow, &oTick);
    });
    TDeviceList oFound;
    int iLists = 0;
    QObject::connect(&thread(), &NDeviceConnection::CDeviceConnectionThread::deviceListUpdateReady, &oEarly,
                     [&](TDeviceList a_oList) {
                         ++iLists;
                         oFound = a_oList;
                     });
    build();
    const int iListsBefore = iLists;
    choosePort(QString::fromStdString(oBoot.portPath()));
    ASSERT_TRUE(waitUntil([&] { return iLists > iListsBefore; }, 30000));
    EXPECT_TRUE(bLateTickSent);
    ASSERT_EQ(oFound.size(), 1);
    EXPECT_EQ(oFound.first().m_oDeviceID, CDeviceID(2, 1, 1));
    ASSERT_TRUE(oBoot.waitUntilDone(5000));
    EXPECT_TRUE(oBoot.session().m_bKilled);
}

} // namespace
} // namespace NWindowWork
