/*
 * Runs a whole program inside the test process, on simulated USB hardware, and gives a scripted
 * user the steps to work its main window. Part of the free functions act on that window or test it
 * and are handed to a CRoadUser as steps, conditions or dialog answers; others boil a finished
 * run's SRunRecord down to lists, counts or one text. The fixture prepares settings, home and
 * devices, and runProgram blocks until the program has ended, so whatever the program reads at its
 * start has to be stored before that call. Widgets are found by object name or text, and most
 * steps quietly do nothing when theirs is missing, so a renamed widget shows up as a road that
 * gets stuck or a reading that differs.
 */
#include "programbed/program_bed.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <unistd.h>

#include "dfusim/sim_constants.h"
#include "pexo/window/pexo_main_window.h"
#include "pexo/window/pexo_program.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/dfu_cic/vendor_id.h"

// Reads what no widget shows; the window names this class its friend.
class CPexoMainWindowTestAccess
{
public:
    // Both accessors use the pointer unchecked; the functions that call them test the result of
    // their qobject_cast first.
    static quint32 magic(NPexo::CPexoMainWindow* a_poWindow) { return a_poWindow->m_ui32BootloaderMagic; }
    static void setFileHeader(NPexo::CPexoMainWindow* a_poWindow, const NFirmware::CHeader& a_roHeader)
    {
        a_poWindow->m_oFileHeader = a_roHeader;
    }
};

namespace NProgramBed
{

// countSuccesses compares this for equality with a box's informative text, so a reworded message
// in the program makes the count 0 until this copy is changed too.
const QString SUCCESS_TEXT =
    QStringLiteral("Device has been successfully flashed. Please, check all configuration data.");
const QString NOTICE_TEXT = QStringLiteral(
    "Save the configuration, before you start the firmware update or downgrade!\n\nDo you really want to proceed?");

namespace
{

// Pads with leading zeros up to a_iLength: 42 with length 6 gives "000042". A longer number is not
// cut.
QString digits(std::uint32_t a_ui32Value, int a_iLength)
{
    return QStringLiteral("%1").arg(a_ui32Value, a_iLength, 10, QLatin1Char('0'));
}

} // namespace

quint32 bootloaderMagic(QMainWindow* a_poWindow)
{
    auto* poWindow = qobject_cast<NPexo::CPexoMainWindow*>(a_poWindow);
    // A window of another class gives 0xFFFFFFFF instead of a null access.
    return poWindow != nullptr ? CPexoMainWindowTestAccess::magic(poWindow) : 0xFFFFFFFFu;
}

bool setFileHeader(QMainWindow* a_poWindow, const NFirmware::CHeader& a_roHeader)
{
    auto* poWindow = qobject_cast<NPexo::CPexoMainWindow*>(a_poWindow);
    if (poWindow == nullptr)
        return false;
    CPexoMainWindowTestAccess::setFileHeader(poWindow, a_roHeader);
    return true;
}

CRoadUser::TWindowCondition searchShows(const QString& a_oText)
{
    // The text is captured by value, because the condition is polled long after this call has
    // returned.
    return [a_oText](QMainWindow* a_poWindow) {
        return CRoadUser::text(a_poWindow, "labelDeviceList").contains(a_oText) &&
               CRoadUser::isEnabled(a_poWindow, "comboBoxPortSelection");
    };
}

// For a step that has nothing to wait for: poll() asks conditions with a visible main window and
// no modal widget up, so the step is taken as soon as both hold.
CRoadUser::TWindowCondition always()
{
    return [](QMainWindow*) { return true; };
}

void setTimingsTo1000(QMainWindow* a_poWindow)
{
    // trigger() toggles a checkable action, so one that is already checked is left alone;
    // triggering it again would switch the settings off.
    for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
        if (poAction->text() == QLatin1String("&Extended connection settings") && !poAction->isChecked())
            poAction->trigger();
    }
    for (const char* pcName : {"spinBoxResetDelay", "spinBoxTimeToWaitForPexo", "spinBoxTimeToWaitBeforePexo"}) {
        auto* poSpin = a_poWindow->findChild<QSpinBox*>(pcName);
        if (poSpin == nullptr)
            continue;
        poSpin->setFocus();
        // With the old value selected the typed digits replace it; otherwise they would be added
        // to it. Return then commits the value as a user's entry.
        poSpin->selectAll();
        QTest::keyClicks(poSpin, "1000");
        QTest::keyClick(poSpin, Qt::Key_Return);
    }
}

void choosePort(QMainWindow* a_poWindow, const QString& a_oPort)
{
    auto* poBox = a_poWindow->findChild<QComboBox*>("comboBoxPortSelection");
    // lineEdit() is null for a box that is not editable, and then nothing is typed.
    if (poBox == nullptr || poBox->lineEdit() == nullptr)
        return;
    // The box is editable: the port's name typed and Return, which chooses
    // the listed entry of that name.
    poBox->setFocus();
    poBox->lineEdit()->selectAll();
    QTest::keyClicks(poBox->lineEdit(), a_oPort);
    QTest::keyClick(poBox->lineEdit(), Qt::Key_Return);
}

void typeFileName(QMainWindow* a_poWindow, const QString& a_oPath)
{
    auto* poEdit = a_poWindow->findChild<QLineEdit*>("lineEditFileName");
    if (poEdit == nullptr)
        return;
    poEdit->setFocus();
    poEdit->selectAll();
    // keyClicks sends one key press per character, going by its Latin-1 code, so the path should
    // be plain ASCII.
    QTest::keyClicks(poEdit, a_oPath);
    QTest::keyClick(poEdit, Qt::Key_Return);
}

void pressFlash(QMainWindow* a_poWindow)
{
    // As a click of the user's gives it: the focus, then the click.
    if (auto* poButton = a_poWindow->findChild<QPushButton*>("pushButtonFlash")) {
        poButton->setFocus(Qt::MouseFocusReason);
        // click() calls the connected slots directly, so it returns after the flash they run, with
        // its nested event loops. On a disabled button it does nothing, which is why the steps
        // wait for searchShows first.
        poButton->click();
    }
}

void noteFocus(QMainWindow* a_poWindow, const QString& a_oWhen)
{
    // The window's own focus widget: the one that has the focus whenever
    // the window is active (offscreen, no window manager activates it again
    // after a dialog).
    QWidget* poFocus = a_poWindow->focusWidget();
    // Needs an installed user: current() is null before install() and once that user is destroyed.
    CRoadUser::current()->note(
        QStringLiteral("%1 focus %2").arg(a_oWhen, poFocus != nullptr ? poFocus->objectName() : QStringLiteral("none")));
}

void clickOn(QMainWindow* a_poWindow, const QString& a_oObjectName)
{
    auto* poTarget = a_poWindow->findChild<QWidget*>(a_oObjectName);
    if (poTarget == nullptr || a_poWindow->windowHandle() == nullptr)
        return;
    // Where the user sees it: the window may show only part of its scroll
    // area.
    const QRect oSeen = poTarget->visibleRegion().boundingRect();
    // The centre is taken of the visible part, not of the widget. If a widget of 200 x 30 shows
    // only its top 10 rows, the click goes to (99, 4) in it; the widget's own centre, (99, 14),
    // would lie outside what is seen and hit something else.
    if (oSeen.isEmpty())
        return;
    QTest::mouseClick(a_poWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      poTarget->mapTo(a_poWindow, oSeen.center()));
}

void pressKey(QMainWindow* a_poWindow, Qt::Key a_eKey, Qt::KeyboardModifiers a_eModifiers)
{
    if (a_poWindow->windowHandle() != nullptr)
        QTest::keyClick(a_poWindow->windowHandle(), a_eKey, a_eModifiers);
}

void triggerAction(QMainWindow* a_poWindow, const QString& a_oText)
{
    for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
        // The whole text has to match, mnemonic "&" and dots included. The loop ends with the
        // first match, since the action may have changed the window's children and left stale
        // pointers in the list.
        if (poAction->text() == a_oText) {
            poAction->trigger();
            return;
        }
    }
}

QList<NTestSupport::CDialogDriver::TAction> masterLogin()
{
    // The PIN goes through digits() because a number loses its leading zeros, and the field is to
    // get the full length. Typing comes before accept(), which ends the dialog.
    return {NTestSupport::CDialogDriver::type("m_oLineEditCurrentPassword", digits(MASTER_PIN, MASTER_PIN_LENGTH)),
            NTestSupport::CDialogDriver::accept()};
}

QList<NTestSupport::CDialogDriver::TAction> click(int a_iButton)
{
    return {NTestSupport::CDialogDriver::click(a_iButton)};
}

QList<NTestSupport::CDialogDriver::TAction> notice(int a_iButton)
{
    // The reading comes first, because the click ends the box and lets the program go on. It looks
    // at the main window behind the box, not at the box itself.
    return {CRoadUser::readWindow("notice.progress", "ProgressBarDeviceList"),
            NTestSupport::CDialogDriver::click(a_iButton)};
}

NTestSupport::CDialogDriver::TCondition titled(const QString& a_oTitle)
{
    return [a_oTitle](QWidget* a_poWidget) { return a_poWidget->windowTitle() == a_oTitle; };
}

NTestSupport::CDialogDriver::TCondition asksYesOrNo()
{
    // button() gives null for a button the box does not have. Critical boxes are left out so that
    // an error box, which answerErrorBoxesWithOk() deals with, does not use up a step meant for a
    // question.
    return [](QWidget* a_poWidget) {
        auto* poBox = qobject_cast<QMessageBox*>(a_poWidget);
        return poBox != nullptr && poBox->button(QMessageBox::Yes) != nullptr &&
               poBox->icon() != QMessageBox::Critical;
    };
}

void pressFlashWhenListed(CRoadUser& a_roUser, const QString& a_oShown, std::function<void()> a_oBefore,
                          CRoadUser::TWindowAction a_oDuringSearch)
{
    // Two steps with the same condition: window steps are taken in order, so the timings are typed
    // first, and the condition is asked afresh before Flash is pressed, in case the typing set
    // something going in the window.
    a_roUser.window("timings", searchShows(a_oShown), setTimingsTo1000)
        .window("flash", searchShows(a_oShown), [a_oBefore, a_oDuringSearch](QMainWindow* a_poWindow) {
            // Read before a_oBefore and the press, so the readings hold neither a change made by
            // a_oBefore nor one made by the flash.
            CRoadUser::current()->read(a_poWindow, "before.devices", "labelDeviceList");
            CRoadUser::current()->read(a_poWindow, "before.result", "labelResult");
            // Both callbacks may be left out, and calling an empty std::function throws.
            if (a_oBefore)
                a_oBefore();
            pressFlash(a_poWindow);
            // The search's end is handled on this thread, after this step.
            if (a_oDuringSearch)
                a_oDuringSearch(a_poWindow);
        });
}

void closeWhenListed(CRoadUser& a_roUser, const QString& a_oShown)
{
    // Cannot fire in the middle of a flash, even if the label already matches: the flash runs
    // inside the action of the step before, and poll() takes no step until that action has
    // returned.
    a_roUser.window("after", searchShows(a_oShown), [](QMainWindow* a_poWindow) {
        CRoadUser::current()->read(a_poWindow, "after.devices", "labelDeviceList");
        CRoadUser::current()->read(a_poWindow, "after.result", "labelResult");
        CRoadUser::current()->read(a_poWindow, "after.progress", "ProgressBarDeviceList");
        CRoadUser::current()->read(a_poWindow, "after.status", "StatusCodeDfuDevice");
        CRoadUser::current()->note(QStringLiteral("magic %1").arg(bootloaderMagic(a_poWindow)));
        noteFocus(a_poWindow, "after");
        // Last, because closing lets the program end, and a closed window is no longer found by
        // mainWindow().
        a_poWindow->close();
    });
}

QStringList boxTitlesAndTexts(const SRunRecord& a_roRun)
{
    QStringList oBoxes;
    for (const NTestSupport::CDialogRecord& roBox : a_roRun.boxes())
        oBoxes << roBox.m_oTitle + QStringLiteral(": ") + roBox.m_oText;
    return oBoxes;
}

QStringList dialogClasses(const SRunRecord& a_roRun)
{
    QStringList oClasses;
    for (const NTestSupport::CDialogRecord& roRecord : a_roRun.m_oDialogs) {
        // Message boxes are dialogs too and stay in this list; progress dialogs are listed by
        // SRunRecord::progressLabels() instead.
        if (!roRecord.m_bProgress)
            oClasses << roRecord.m_oClassName;
    }
    return oClasses;
}

QStringList errorTexts(const SRunRecord& a_roRun)
{
    QStringList oTexts;
    for (const NTestSupport::CDialogRecord& roBox : a_roRun.boxes()) {
        if (roBox.m_oTitle == QLatin1String("Error"))
            oTexts << roBox.m_oText;
    }
    return oTexts;
}

int countTitled(const SRunRecord& a_roRun, const QString& a_oTitle)
{
    int iCount = 0;
    for (const NTestSupport::CDialogRecord& roBox : a_roRun.boxes())
        iCount += roBox.m_oTitle == a_oTitle ? 1 : 0;
    return iCount;
}

int countSuccesses(const SRunRecord& a_roRun)
{
    int iCount = 0;
    for (const NTestSupport::CDialogRecord& roBox : a_roRun.boxes())
        iCount += roBox.m_oInformativeText == SUCCESS_TEXT ? 1 : 0;
    return iCount;
}

// A message box appears twice here, with its texts under "boxes" and its class under "modal". For
// a road that got stuck look at the notes first: the deadline writes there which step was still
// waiting.
std::string describe(const SRunRecord& a_roRun)
{
    QStringList oBoxes;
    for (const NTestSupport::CDialogRecord& roBox : a_roRun.boxes())
        oBoxes << roBox.m_oTitle + QStringLiteral(": ") + roBox.m_oText + QStringLiteral(" ") +
                      roBox.m_oInformativeText;
    return (QStringLiteral("notes: ") + a_roRun.m_oNotes.join(" | ") + QStringLiteral("\nboxes: ") +
            oBoxes.join(" | ") + QStringLiteral("\nmodal: ") + dialogClasses(a_roRun).join(" | ") +
            QStringLiteral("\nprogress: ") + a_roRun.progressLabels().join(" | "))
        .toStdString();
}

CProgramBed::CProgramBed()
    : m_poBed(new NUsbMock::CUsbTestBed)
{
}

// Members go in reverse order of declaration: the context, the serial lines, the bed, the DFU
// units, then the directory. Moving a declaration in the header changes this order.
CProgramBed::~CProgramBed() = default;

void CProgramBed::SetUp()
{
    // A failed ASSERT leaves SetUp at once, and gtest then skips the test's body.
    ASSERT_TRUE(m_oDir.isValid());
    ASSERT_TRUE(m_poBed->isMocked());
    QDir(dir()).mkpath("config/QUILMORAN");
    QDir(dir()).mkpath("home");
    // Set before the first QSettings object, which derives its directory from XDG_CONFIG_HOME. Set
    // any later, the test could read and change the settings of whoever runs it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir() + "/config"));
    qputenv("HOME", QFile::encodeName(dir() + "/home"));
    QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    oSettings.setValue("Language", 31);
    // Stored as text of four hex digits, filled with zeros: 0x12 becomes "0x0012".
    oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()),
                       QStringLiteral("0x%1").arg(NDfuSim::SIM_VENDOR_ID, 4, 16, QLatin1Char('0')));
    oSettings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()),
                       QString::fromLatin1(NDfuSim::SIM_SESSION_KEY));
    oSettings.sync();
    ASSERT_EQ(m_oContext.acquire(), 0);
}

void CProgramBed::TearDown()
{
    // The serial devices go first, while the bed still stands.
    m_oLines.clear();
    // A restart still on its way must not meet the end of the bed.
    EXPECT_TRUE(m_poBed->waitForScheduled(3000));
    // Released after the wait, since a DFU restart still under way needs the open monitor. The
    // wait is checked with EXPECT so that a failure there still gets here.
    m_oContext.release();
}

QString portName(int a_iIndex)
{
    // Process 4711 with index 2 gives "ttyUSB471102". Indexes have to stay within 0 to 99: index
    // 100 would be the name of process 4712 with index 0. Linux's highest pid limit, 4194304,
    // times 100 still fits an int.
    return QStringLiteral("ttyUSB%1").arg(::getpid() * 100 + a_iIndex);
}

void CProgramBed::storeSetting(const QString& a_oKey, const QVariant& a_oValue)
{
    // The same organisation and application names as in SetUp, and so the same file; they have to
    // be changed together.
    QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    oSettings.setValue(a_oKey, a_oValue);
    oSettings.sync();
}

QVariant CProgramBed::storedSetting(const QString& a_oKey) const
{
    QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    // A key that was not stored gives an invalid QVariant.
    return oSettings.value(a_oKey);
}

void CProgramBed::storeFlashFile(const QString& a_oPath)
{
    storeSetting(QStringLiteral("FlashFileName"), a_oPath);
}

CSerialLine& CProgramBed::addSerialLine(std::uint8_t a_ui8Address, const QString& a_oPort,
                                        const SSerialDeviceOptions& a_roOptions)
{
    m_oLines.emplace_back(new CSerialLine(*m_poBed, a_ui8Address, a_oPort.toStdString(), a_roOptions));
    // EXPECT, because ASSERT needs a function that returns void. The returned reference stays good
    // while more lines are added, as the list holds pointers, and ends when TearDown clears the
    // list.
    EXPECT_TRUE(m_oLines.back()->isValid());
    return *m_oLines.back();
}

SFlashFile CProgramBed::makeFile(const QString& a_oName, const SFileOptions& a_roOptions)
{
    return makeFlashFile(dir(), a_oName, a_roOptions);
}

SFlashFile CProgramBed::makeInstalledFile()
{
    SFileOptions oInstalled;
    oInstalled.m_oSoftware = INSTALLED;
    oInstalled.m_ui32Seed = 2;
    return makeFile("installed.fwf", oInstalled);
}

CDfuUnit& CProgramBed::addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, const SFlashFile& a_roInstalled,
                              const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    // Takes just the image's bytes from the file and uses the default timings.
    return addDfu(a_eMode, a_ui8Address, a_roInstalled.m_oBytes, SDeviceTimings(), a_roChange);
}

CDfuUnit& CProgramBed::addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address,
                              const std::vector<std::uint8_t>& a_roInstalled, const SDeviceTimings& a_roTimings,
                              const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    // Unlike the serial lines, these units are not cleared in TearDown, so the returned reference
    // holds until the fixture itself is destroyed.
    m_oDfu.emplace_back(new CDfuUnit(*m_poBed, a_eMode, a_ui8Address, a_roInstalled, a_roTimings, a_roChange));
    EXPECT_GE(m_oDfu.back()->bedId(), 0);
    return *m_oDfu.back();
}

int CProgramBed::runProgram(CRoadUser& a_roUser)
{
    // Before runPexo, because the user is started from the constructor of the application object
    // that runPexo makes.
    a_roUser.install();
    QByteArray oProgram("pexo");
    QByteArray oPlatform("-platform");
    QByteArray oOffscreen("offscreen");
    // Qt keeps using argc and argv while the application lives, so the byte arrays are locals that
    // outlast the call. The count passed is 3, without the closing null. The offscreen platform
    // needs no display.
    char* apcArguments[] = {oProgram.data(), oPlatform.data(), oOffscreen.data(), nullptr};
    return NPexo::runPexo(3, apcArguments);
}

} // namespace NProgramBed
