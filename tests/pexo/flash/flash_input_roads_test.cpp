// Whole flashes through the whole program while a GUI-thread timer looks,
// every 10 ms, whether the user could press the main window's Flash button or
// trigger its Open action: never from the press of Flash until the press
// returns (the flash runs inside the click, to its last step), again once the
// flash is over. A road whose handler processes events with no dialog open
// makes that moment happen, its device late there, and shows it was looked
// at. And a flash whose file changes in the window while it runs. One road
// per test, one test per process.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <atomic>

#include "dialogdriver/dialog_driver.h"
#include "programbed/program_bed.h"

using NTestSupport::CDialogDriver;

namespace NFlashRoadTest
{

using namespace NProgramBed;

namespace
{

const QString PORT = portName(0);

// What a modal widget says, for the record of a gap.
QString modalText(QWidget* a_poWidget)
{
    if (auto* poBox = qobject_cast<QMessageBox*>(a_poWidget))
        return poBox->windowTitle() + QStringLiteral(": ") + poBox->text();
    if (qobject_cast<QProgressDialog*>(a_poWidget) != nullptr) {
        if (auto* poLabel = a_poWidget->findChild<QLabel*>())
            return poLabel->text();
    }
    return QString::fromLatin1(a_poWidget->metaObject()->className());
}

// A user's click reaches a widget that is shown, enabled with all its
// parents, and in a window that no modal widget blocks.
bool reachable(QWidget* a_poWidget)
{
    if (a_poWidget == nullptr || !a_poWidget->isVisible() || !a_poWidget->isEnabled())
        return false;
    QWidget* poModal = QApplication::activeModalWidget();
    return poModal == nullptr || poModal == a_poWidget->window();
}

// An action is triggered through a widget that shows it (a menu through the
// menu bar entry that opens it), or by its shortcut, which needs the same.
bool triggerable(QAction* a_poAction)
{
    if (a_poAction == nullptr || !a_poAction->isEnabled() || !a_poAction->isVisible())
        return false;
    for (QWidget* poWidget : a_poAction->associatedWidgets()) {
        if (auto* poMenu = qobject_cast<QMenu*>(poWidget)) {
            if (triggerable(poMenu->menuAction()))
                return true;
        } else if (reachable(poWidget)) {
            return true;
        }
    }
    return false;
}

QAction* openAction(QMainWindow* a_poWindow)
{
    for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
        if (poAction->text() == QLatin1String("&Open..."))
            return poAction;
    }
    return nullptr;
}

struct SGap
{
    qint64 m_i64Ms = 0;
    QString m_oBefore;
    QString m_oAfter;
};

// What the sampler found while the flash ran.
struct SSamples
{
    int m_iSamples = 0;
    int m_iFlashClickable = 0;
    int m_iOpenTriggerable = 0;
    // The samples with no modal widget; a simulator's thread reads it.
    std::shared_ptr<std::atomic<int>> m_poUnblocked = std::make_shared<std::atomic<int>>(0);
    QList<SGap> m_oGaps;
    // The modal widgets met, in order, each once in a row.
    QStringList m_oModals;
};

bool couldAct(QMainWindow* a_poWindow)
{
    return reachable(a_poWindow->findChild<QPushButton*>("pushButtonFlash")) || triggerable(openAction(a_poWindow));
}

// Samples the main window every 10 ms on the GUI thread, inside whatever
// event loop runs: the flash's dialogs' and the handlers' own. It goes with
// the application object; what it found stays in *a_poSamples.
class CInputSampler : public QObject
{
public:
    explicit CInputSampler(SSamples* a_poSamples)
        : QObject(qApp),
          m_poSamples(a_poSamples)
    {
        connect(&m_oTimer, &QTimer::timeout, this, [this]() { sample(); });
        m_oTimer.setTimerType(Qt::PreciseTimer);
        m_oTimer.start(10);
    }

    // From the press of Flash (true) until the press returns (false).
    void setFlashing(bool a_bFlashing)
    {
        m_bFlashing = a_bFlashing;
        m_bInGap = false;
    }

private:
    void sample()
    {
        QMainWindow* poWindow = CRoadUser::mainWindow();
        QWidget* poModal = QApplication::activeModalWidget();
        if (m_bFlashing && poWindow != nullptr) {
            ++m_poSamples->m_iSamples;
            m_poSamples->m_iFlashClickable += reachable(poWindow->findChild<QPushButton*>("pushButtonFlash")) ? 1 : 0;
            m_poSamples->m_iOpenTriggerable += triggerable(openAction(poWindow)) ? 1 : 0;
            if (poModal == nullptr)
                ++*m_poSamples->m_poUnblocked;
            // The gaps between the flash's dialogs, for the record.
            if (poModal == nullptr && !m_bInGap) {
                m_bInGap = true;
                m_oGapClock.start();
            } else if (poModal != nullptr && m_bInGap) {
                m_bInGap = false;
                m_poSamples->m_oGaps << SGap{m_oGapClock.elapsed(), m_oLastModal, modalText(poModal)};
            }
        }
        if (poModal != nullptr)
            m_oLastModal = modalText(poModal);
        const QString oNow = poModal != nullptr ? m_oLastModal : QStringLiteral("-");
        if (m_bFlashing && (m_poSamples->m_oModals.isEmpty() || m_poSamples->m_oModals.last() != oNow))
            m_poSamples->m_oModals << oNow;
    }

    SSamples* m_poSamples;
    QTimer m_oTimer;
    QElapsedTimer m_oGapClock;
    bool m_bFlashing = false;
    bool m_bInGap = false;
    QString m_oLastModal;
};

std::string describeSamples(const SSamples& a_roSamples)
{
    QStringList oGaps;
    for (const SGap& roGap : a_roSamples.m_oGaps)
        oGaps << QStringLiteral("%1 ms after \"%2\" before \"%3\"").arg(roGap.m_i64Ms).arg(roGap.m_oBefore, roGap.m_oAfter);
    return QStringLiteral("samples %1 (%6 with no dialog), Flash clickable %2, Open triggerable %3; gaps: %4; "
                          "modal: %5")
        .arg(a_roSamples.m_iSamples)
        .arg(a_roSamples.m_iFlashClickable)
        .arg(a_roSamples.m_iOpenTriggerable)
        .arg(oGaps.join(" | "), a_roSamples.m_oModals.join(" > "))
        .arg(a_roSamples.m_poUnblocked->load())
        .toStdString();
}

class FlashInputRoad : public CProgramBed
{
protected:
    // The sampler starts with the road's first window step.
    void startSampler(CRoadUser& a_roUser)
    {
        a_roUser.window("sampler", always(), [this](QMainWindow*) { m_poSampler = new CInputSampler(&m_oSamples); });
    }
    // Once a search lists a_oShown, Flash is pressed, and the sampler counts
    // until the press returns: after the flash's last box, its last step,
    // and the window's release.
    void pressFlashSampled(CRoadUser& a_roUser, const QString& a_oShown)
    {
        a_roUser.window("flash", searchShows(a_oShown), [this](QMainWindow* a_poWindow) {
            m_poSampler->setFlashing(true);
            pressFlash(a_poWindow);
            m_poSampler->setFlashing(false);
        });
    }
    void sampleAndPressFlashWhenListed(CRoadUser& a_roUser, const QString& a_oShown)
    {
        startSampler(a_roUser);
        a_roUser.window("timings", searchShows(a_oShown), setTimingsTo1000);
        pressFlashSampled(a_roUser, a_oShown);
    }
    // Holds once the sampler has met the window a_iTimes more with no dialog
    // open than at its first call: for a simulated device that keeps the
    // handler in such a moment until it has been looked at.
    std::function<bool()> seenUnblocked(int a_iTimes)
    {
        std::shared_ptr<std::atomic<int>> poUnblocked = m_oSamples.m_poUnblocked;
        return [poUnblocked, a_iTimes, iFrom = -1]() mutable {
            if (iFrom < 0)
                iFrom = poUnblocked->load();
            return poUnblocked->load() >= iFrom + a_iTimes;
        };
    }
    // Once a search after the flash lists a_oShown: could the user act
    // again? Then the window is closed.
    void closeWhenUsableAgain(CRoadUser& a_roUser, const QString& a_oShown)
    {
        a_roUser.window("usable again", searchShows(a_oShown), [](QMainWindow* a_poWindow) {
            if (couldAct(a_poWindow))
                CRoadUser::current()->note("usable after the flash");
        });
        closeWhenListed(a_roUser, a_oShown);
    }
    void expectNoInputDuringTheFlash(const SRunRecord& a_roRun)
    {
        EXPECT_TRUE(a_roRun.m_bAllStepsTaken) << describe(a_roRun);
        EXPECT_GT(m_oSamples.m_iSamples, 0) << describeSamples(m_oSamples);
        EXPECT_EQ(m_oSamples.m_iFlashClickable, 0) << describeSamples(m_oSamples);
        EXPECT_EQ(m_oSamples.m_iOpenTriggerable, 0) << describeSamples(m_oSamples);
        EXPECT_TRUE(a_roRun.m_oNotes.contains("usable after the flash")) << describe(a_roRun);
        // The gaps between the dialogs, for whoever reads the log.
        std::printf("%s\n", describeSamples(m_oSamples).c_str());
    }

    SSamples m_oSamples;
    CInputSampler* m_poSampler = nullptr;
};

} // namespace

// A serial flash of a device that asks for a login first, answers its data
// channel late, and whose port cannot be opened after its reset until the
// handler, trying again with no dialog open, has been looked at three times.
TEST_F(FlashInputRoad, SerialFlash)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_ui32Level = 0;
    oDevice.m_oTimings.m_ui32AnswerDelayMs = 50;
    oDevice.m_oPortBackWhen = seenUnblocked(3);
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    sampleAndPressFlashWhenListed(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Ok))  // login request
        .modal(masterLogin())
        .modal(click(QMessageBox::Ok))  // login succeeded
        .modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Ok));
    closeWhenUsableAgain(oUser, "firmware 1.1.0.0");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    expectNoInputDuringTheFlash(roRun);
    EXPECT_GE(m_oSamples.m_poUnblocked->load(), 3) << describeSamples(m_oSamples);
    EXPECT_EQ(countSuccesses(roRun), 1) << describe(roRun);
    EXPECT_EQ(oLine.flash().m_oMemory, oFile.m_oBytes);
}

// A USB flash of a device whose firmware runs, listed on its serial port
// (the port chosen, so the search looks there alone): the bootloader
// command goes over the serial link, then the handler finds the device on
// USB and detaches it.
TEST_F(FlashInputRoad, UsbFlashThroughTheSerialPort)
{
    const SFlashFile oOld = makeInstalledFile();
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_FIRMWARE, 12, oOld);
    SSerialDeviceOptions oDevice;
    oDevice.m_ui8UsbAddress = 12;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    startSampler(oUser);
    oUser.window("timings", searchShows(PORT), setTimingsTo1000)
        .window("choose the port", searchShows(PORT), [](QMainWindow* a_poWindow) { choosePort(a_poWindow, PORT); });
    pressFlashSampled(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Ok));
    closeWhenUsableAgain(oUser, "found");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    expectNoInputDuringTheFlash(roRun);
    EXPECT_EQ(countSuccesses(roRun), 1) << describe(roRun);
    EXPECT_EQ(oLine.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 1000, 1000}));
    EXPECT_EQ(roDfu.flash(oFile.m_oBytes.size()), oFile.m_oBytes);
}

// A USB flash of a device listed as "DFU_12". On this road the handler has a
// dialog open whenever it processes events, however late the device answers:
// no moment to make.
TEST_F(FlashInputRoad, UsbFlash)
{
    const SFlashFile oOld = makeInstalledFile();
    const SFlashFile oFile = makeFile("igx4.fwf");
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    storeFlashFile(oFile.m_oPath);

    CRoadUser oUser;
    sampleAndPressFlashWhenListed(oUser, "DFU_12");
    oUser.modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Ok));
    closeWhenUsableAgain(oUser, "No port available.");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    expectNoInputDuringTheFlash(roRun);
    EXPECT_EQ(countSuccesses(roRun), 1) << describe(roRun);
    EXPECT_EQ(roDfu.flash(oFile.m_oBytes.size()), oFile.m_oBytes);
}

// The window's file changes while the flash runs, as opening another file
// would if the window let it: its device name at the Notice (one the handler
// choice would take for a USB device), its name field at the install
// question, its header (of a smaller file) during "Preparing download",
// which the boot program does not leave before. The device still gets the
// first file, through the serial handler, under its own name.
TEST_F(FlashInputRoad, FileChangedInTheWindowDuringTheFlash)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    SFileOptions oSmallOptions;
    oSmallOptions.m_ui32ImageSize = 8128;
    const SFlashFile oSmall = makeFile("small.fwf", oSmallOptions);
    storeFlashFile(oFile.m_oPath);
    auto poHeaderChanged = std::make_shared<std::atomic<bool>>(false);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_oFlash.m_oNoiseUntil = [poHeaderChanged]() { return poHeaderChanged->load(); };
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal({[](QWidget*) {
                     if (auto* poLabel = CRoadUser::mainWindow()->findChild<QLabel*>("labelDeviceExt"))
                         poLabel->setText("DFU_12 QUILMORAN IGX 850");
                 },
                 CDialogDriver::click(QMessageBox::Yes)})
        .modal({[&oSmall](QWidget*) {
                    if (auto* poEdit = CRoadUser::mainWindow()->findChild<QLineEdit*>("lineEditFileName"))
                        poEdit->setText(oSmall.m_oPath);
                },
                CDialogDriver::click(QMessageBox::Yes)})
        .progressWhen(CDialogDriver::labelContains("Preparing download"),
                      {[&oSmall, poHeaderChanged](QWidget*) {
                          if (!setFileHeader(CRoadUser::mainWindow(), oSmall.m_oHeader))
                              CRoadUser::current()->note("header not set");
                          poHeaderChanged->store(true);
                      }})
        .modal(click(QMessageBox::Ok));
    closeWhenListed(oUser, "firmware 1.1.0.0");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
    EXPECT_TRUE(poHeaderChanged->load());
    EXPECT_TRUE(roRun.progressLabels().contains("Preparing download")) << describe(roRun);
    const QString oShown = (boxTitlesAndTexts(roRun) + roRun.progressLabels()).join('\n');
    EXPECT_TRUE(oShown.contains("QUILMORAN IGX 4")) << describe(roRun);
    EXPECT_FALSE(oShown.contains("IGX 850")) << describe(roRun);
    EXPECT_EQ(countSuccesses(roRun), 1) << describe(roRun);
    const NBootSim::SFlashRecord oFlash = oLine.flash();
    EXPECT_EQ(oFlash.m_oMemory.size(), oFile.m_oBytes.size());
    EXPECT_EQ(oFlash.m_oMemory, oFile.m_oBytes);
}

// The window is closed while the flash runs, as its close button would in
// a gap between the flash's dialogs: the flash goes on to its last box, and
// only then does the program end, with no step of the user's to close it.
TEST_F(FlashInputRoad, WindowClosedDuringTheFlash)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    auto poClosed = std::make_shared<std::atomic<bool>>(false);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_oFlash.m_oNoiseUntil = [poClosed]() { return poClosed->load(); };
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(click(QMessageBox::Yes))
        .modal(click(QMessageBox::Yes))
        .progressWhen(CDialogDriver::labelContains("Preparing download"),
                      {[poClosed](QWidget*) {
                          CRoadUser::mainWindow()->close();
                          poClosed->store(true);
                      }})
        .modal(click(QMessageBox::Ok));
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
    EXPECT_TRUE(poClosed->load());
    EXPECT_EQ(countSuccesses(roRun), 1) << describe(roRun);
    EXPECT_EQ(oLine.flash().m_oMemory, oFile.m_oBytes);
}

} // namespace NFlashRoadTest
