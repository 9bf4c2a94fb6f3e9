// The hand-over between the slots and the worker at its edges: a request
// made on a result, a request waiting when the thread stops, the stop of a
// worker in a long probe, a late timer tick, and a start after a stop.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "bootsim/boot_program.h"
#include "firmware/header.h"
#include "serialsim/link_frame.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/simulated_device.h"
#include "thread_fixture.h"

namespace NDeviceConnectionTest
{
namespace
{

using NSerialSim::CSimDataChannel;
using NSerialSim::CSimulatedDevice;

const char* const NO_PORT = "/dev/qft-no-such-port";

// How long the slowing slot sleeps in each cycle of the worker; 0: not at all.
std::atomic<int> g_iCycleSleepMs {0};

// Lengthens every cycle of the worker, as a busy machine does: the slot
// runs on the worker, after the cycle's state work and before its sleep.
class CSlowWorker
{
public:
    explicit CSlowWorker(int a_iSleepMs) { g_iCycleSleepMs = a_iSleepMs; }
    ~CSlowWorker() { g_iCycleSleepMs = 0; }
    CSlowWorker(const CSlowWorker&) = delete;
    CSlowWorker& operator=(const CSlowWorker&) = delete;
};

class HandOver : public CConnectionThreadTest
{
protected:
    // The slot is connected once, before the worker first starts, and kept:
    // the start of the thread publishes the connection to the worker, and
    // no disconnect can race with the worker's emit.
    void SetUp() override
    {
        static const QMetaObject::Connection s_oSlowing = QObject::connect(
            &CDeviceConnectionThread::instance(), &CDeviceConnectionThread::updateProgress,
            &CDeviceConnectionThread::instance(),
            [](int, int, int) {
                const int iSleepMs = g_iCycleSleepMs.load();
                if (iSleepMs > 0)
                    QThread::msleep(static_cast<unsigned long>(iSleepMs));
            },
            Qt::DirectConnection);
        ASSERT_TRUE(s_oSlowing);
        CConnectionThreadTest::SetUp();
    }
};

// The same state asked for again by the receiver of its result, as the
// user does who chooses a port as soon as the list has enabled the box, or
// a handler that tries the link once more: the second request runs and
// reports. Slowed, the gap between the result and the end of the state is
// one that a request lands in every time.
TEST_F(HandOver, RequestForTheSameStateMadeOnItsResultIsCarriedOut)
{
    const auto search = [] { CDeviceConnectionThread::instance().doDeviceListUpdate(TPortList {NO_PORT}); };
    // A pseudo port that no device answers: six quick failed attempts.
    const auto link = [] { CDeviceConnectionThread::instance().doPortLinkConnection(QStringLiteral("DFU_3")); };
    struct SRoad
    {
        const char* m_pcName;
        const char* m_pcResult;
        std::function<void()> m_oRequest;
    };
    const SRoad aoRoads[] = {
        {"device search", "deviceListUpdateReady", search},
        {"port link", "portLinkDisconnectionReady", link},
    };
    for (const SRoad& roRoad : aoRoads)
    {
        for (int iSleepMs : {0, 30})
        {
            SCOPED_TRACE(std::string(roRoad.m_pcName) + ", worker cycle lengthened by " + std::to_string(iSleepMs) +
                         " ms");
            std::unique_ptr<CSlowWorker> poSlow;
            if (iSleepMs > 0)
                poSlow.reset(new CSlowWorker(iSleepMs));
            const int iResults = m_poWindow->count(roRoad.m_pcResult);
            // Queued to the GUI thread, after the stand-in's own receiver.
            // The second result can reach the stand-in, and end the wait
            // below, before it reaches this call, which then comes after
            // the disconnect (that does not take back an event the worker
            // has posted): in a later round. So the call owns what it uses
            // and, coming late, finds its own round's request made.
            const auto poAskedAgain = std::make_shared<bool>(false);
            const auto oAgain = [poAskedAgain, oRequest = roRoad.m_oRequest] {
                if (*poAskedAgain)
                    return;
                *poAskedAgain = true;
                oRequest();
            };
            const QMetaObject::Connection oOnResult =
                roRoad.m_pcResult == std::string("deviceListUpdateReady")
                    ? QObject::connect(&thread(), &CDeviceConnectionThread::deviceListUpdateReady, m_poWindow,
                                       [oAgain](TDeviceList) { oAgain(); })
                    : QObject::connect(&thread(), &CDeviceConnectionThread::portLinkDisconnectionReady, m_poWindow,
                                       oAgain);
            roRoad.m_oRequest();
            EXPECT_TRUE(m_poWindow->waitFor(roRoad.m_pcResult, iResults + 2, 20000));
            QObject::disconnect(oOnResult);
            EXPECT_TRUE(*poAskedAgain);
            ASSERT_TRUE(NSerialSim::waitUntil([] { return CThreadInspector::restsIn(
                                                       CDeviceConnectionThread::E_STATE_IDLE); },
                                              10000));
        }
    }
}

// A download handler whose user canceled asks for the link to be dropped
// while the link attempts still run; the user quits during that wait. The
// quit runs inside the request's event processing; afterwards the request
// returns, and so can the event loop.
TEST_F(HandOver, QuitWhileARequestWaitsForALinkAttemptReleasesTheRequest)
{
    CSimulatedDevice oDevice;
    oDevice.setIgnoreConnectionRequests(true);
    thread().doPortLinkConnection(QString::fromStdString(oDevice.portPath()));
    ASSERT_TRUE(oDevice.waitForFrame(
        [](const NSerialSim::SRecordedFrame& a_roFrame) {
            return a_roFrame.isCommand(NSerialSim::COMMAND_CONN_REQUEST);
        },
        5000));
    bool bQuitInTime = false;
    bool bQuitRan = false;
    // Runs as soon as the request waits (its event processing).
    QMetaObject::invokeMethod(
        m_poWindow,
        [&] {
            bQuitRan = true;
            bQuitInTime = quit();
        },
        Qt::QueuedConnection);
    QElapsedTimer oClock;
    oClock.start();
    thread().doPortLinkDisconnection();
    const qint64 i64ElapsedMs = oClock.elapsed();
    EXPECT_TRUE(bQuitRan);
    EXPECT_TRUE(bQuitInTime);
    EXPECT_TRUE(thread().isFinished());
    // The attempt in progress ends by the link protocol's time-out.
    EXPECT_LT(i64ElapsedMs, 10000);
    // A later request finds no worker and does not wait for one.
    oClock.restart();
    thread().doDeviceListUpdate(TPortList {NO_PORT});
    EXPECT_LT(oClock.elapsed(), 1000);
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 0);
}

// A device whose link comes up but which answers no read: each of the seven
// identification reads would take the data channel's whole time-out. A
// stopped worker gives up after the read in progress.
TEST_F(HandOver, StopGivesUpTheIdentificationOfADeviceThatAnswersNoRead)
{
    CSimulatedDevice oDevice;
    CSimDataChannel oChannel(oDevice);
    oChannel.setReadsSilent(true);
    thread().doPortLinkConnection(QString::fromStdString(oDevice.portPath()));
    ASSERT_TRUE(oChannel.waitForFrames(NSerialSim::DATA_READ_REQUEST, 1, 10000));
    QElapsedTimer oClock;
    oClock.start();
    EXPECT_TRUE(quit());
    // One read's time-out (three tries of a second) and the link's close.
    EXPECT_LT(oClock.elapsed(), 7000);
    EXPECT_FALSE(CThreadInspector::hasPortTask());
    EXPECT_EQ(m_poWindow->count("portLinkConnectionReady"), 0);
    EXPECT_LE(oChannel.countFrames(NSerialSim::DATA_READ_REQUEST), 3u);
    // The device thread calls the channel: it ends before the channel goes.
    oDevice.hangUp();
}

// A boot program that sends its header only some time after the answer.
class CPausePhase : public NBootSim::CBootPhase
{
public:
    explicit CPausePhase(std::uint32_t a_ui32PauseMs)
        : m_ui32PauseMs(a_ui32PauseMs)
    {
    }
    NBootSim::EPhaseResult run(NBootSim::CBootLine& a_roLine, NBootSim::SBootSession&, std::mutex&) override
    {
        (void)a_roLine.read(4096, m_ui32PauseMs);
        return NBootSim::E_PHASE_NEXT;
    }

private:
    std::uint32_t m_ui32PauseMs;
};

// The request window's timer fires while the GUI thread is busy; its tick
// is handled only after the worker has heard the request, answered it and
// opened the header window. That tick belongs to the first window and must
// not end the second one.
TEST_F(HandOver, LateTickOfTheRequestWindowDoesNotEndTheHeaderWindow)
{
    NBootSim::CBootProgram oBoot;
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CAnnouncePhase(NBootSim::SAnnounceOptions())));
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new CPausePhase(500)));
    NBootSim::SHeaderOptions oHeader;
    NFirmware::CHeader oFileHeader;
    oFileHeader.getDeviceID() = CDeviceID(2, 1, 1);
    std::vector<std::uint8_t> oBytes(NBootSim::HEADER_LENGTH, 0);
    ASSERT_EQ(oFileHeader.serialize(oBytes.data(), static_cast<quint8>(oBytes.size())), 1u);
    oHeader.m_oHeader = oBytes;
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CHeaderPhase(oHeader)));

    // Windows opened so far, counted on the worker as it opens them.
    std::atomic<int> iWindowsOpened {0};
    const QMetaObject::Connection oOpened = QObject::connect(
        &thread(), &CDeviceConnectionThread::startTimeoutTimer, &thread(), [&iWindowsOpened] { ++iWindowsOpened; },
        Qt::DirectConnection);
    // The first window's end reaches the GUI thread, which is busy until
    // the second window is open, and then handles the first window's tick.
    bool bLateTickSent = false;
    const QMetaObject::Connection oLate =
        QObject::connect(&thread(), &CDeviceConnectionThread::killTimeoutTimer, m_poWindow, [&] {
            if (bLateTickSent)
                return;
            bLateTickSent = true;
            EXPECT_TRUE(NSerialSim::waitUntil([&] { return iWindowsOpened.load() >= 2; }, 5000));
            emit m_poWindow->timeoutTimerEvent();
        });
    // The boot program starts announcing once the tool listens.
    bool bBootStarted = false;
    m_poWindow->m_oOnTimerStart = [&] {
        if (!bBootStarted)
            oBoot.start();
        bBootStarted = true;
    };
    thread().doDeviceListUpdate(TPortList {QString::fromStdString(oBoot.portPath())});
    ASSERT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", 1, 30000));
    m_poWindow->m_oOnTimerStart = nullptr;
    QObject::disconnect(oOpened);
    QObject::disconnect(oLate);
    EXPECT_TRUE(bLateTickSent);
    const TDeviceList& roList = m_poWindow->m_oDeviceLists.first();
    ASSERT_EQ(roList.size(), 1);
    EXPECT_EQ(roList.first().m_oDeviceID, CDeviceID(2, 1, 1));
    ASSERT_TRUE(oBoot.waitUntilDone(5000));
    EXPECT_TRUE(oBoot.session().m_bKilled);
}

// Stops the thread again from its last trace, written on the worker after
// its loop and its change to idle, while its thread still runs.
void stopOnTheLastTrace(QtMsgType, const QMessageLogContext&, const QString& a_roText)
{
    if (a_roText.contains(QLatin1String("device connection thread stopped")))
        CDeviceConnectionThread::instance().stop();
}

// A stop() that lands while the previous run is ending (its loop left, its
// thread not yet finished) leaves the next start() running normally.
TEST_F(HandOver, StopAtTheEndOfARunLeavesTheNextStartRunning)
{
    for (int iRound = 0; iRound < 3; ++iRound)
    {
        SCOPED_TRACE("round " + std::to_string(iRound));
        const QtMessageHandler pfPrevious = qInstallMessageHandler(stopOnTheLastTrace);
        const bool bEnded = quit();
        qInstallMessageHandler(pfPrevious);
        ASSERT_TRUE(bEnded);
        const int iLists = m_poWindow->count("portListUpdateReady");
        thread().start();
        thread().doPortListUpdate();
        ASSERT_TRUE(m_poWindow->waitFor("portListUpdateReady", iLists + 1, 10000));
        EXPECT_TRUE(thread().isRunning());
    }
}

} // namespace
} // namespace NDeviceConnectionTest
