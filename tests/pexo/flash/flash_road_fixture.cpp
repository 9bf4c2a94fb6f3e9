/*
 * Puts a whole flash tool run inside one googletest process and plays its user. SetUp points the
 * settings and home at a temporary directory, stores the simulators' vendor ID and session key and
 * acquires the libusb context. A test then makes flash files, adds simulated devices to the test
 * bed and queues steps in a CRoadUser, and runProgram hands control to the program until it ends.
 * The free functions are conditions and actions for those steps, and find their widgets by object
 * name.
 */
#include "flash_road_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include "deviceconnection/device_connection_thread.h"
#include "dfusim/sim_constants.h"
#include "pexo/window/pexo_main_window.h"
#include "pexo/window/pexo_program.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/dfu_cic/vendor_id.h"

// Reads what no widget shows; the window names this class its friend.
class CPexoMainWindowTestAccess
{
public:
    static quint32 magic(NPexo::CPexoMainWindow* a_poWindow) { return a_poWindow->m_ui32BootloaderMagic; }
};

namespace NFlashRoadTest
{

namespace
{

QString digits(std::uint32_t a_ui32Value, int a_iLength)
{
    // The length is a minimum width: 42 with length 6 gives "000042", while a longer number is not
    // cut.
    return QStringLiteral("%1").arg(a_ui32Value, a_iLength, 10, QLatin1Char('0'));
}

} // namespace

quint32 bootloaderMagic(QMainWindow* a_poWindow)
{
    auto* poWindow = qobject_cast<NPexo::CPexoMainWindow*>(a_poWindow);
    // The fallback keeps a window of another class from passing for a magic of 0.
    return poWindow != nullptr ? CPexoMainWindowTestAccess::magic(poWindow) : 0xFFFFFFFFu;
}

CRoadUser::TWindowCondition searchShows(const QString& a_oText)
{
    // The text is captured by value because the condition is evaluated after this function has
    // returned.
    return [a_oText](QMainWindow* a_poWindow) {
        // An empty text is contained in any list, so then the enabled port box alone decides.
        return CRoadUser::text(a_poWindow, "labelDeviceList").contains(a_oText) &&
               CRoadUser::isEnabled(a_poWindow, "comboBoxPortSelection");
    };
}

void setTimingsTo1000(QMainWindow* a_poWindow)
{
    for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
        // Triggering a checked action would uncheck it, so a second call leaves it alone.
        if (poAction->text() == QLatin1String("&Extended connection settings") && !poAction->isChecked())
            poAction->trigger();
    }
    for (const char* pcName : {"spinBoxResetDelay", "spinBoxTimeToWaitForPexo", "spinBoxTimeToWaitBeforePexo"}) {
        auto* poSpin = a_poWindow->findChild<QSpinBox*>(pcName);
        if (poSpin == nullptr)
            continue;
        poSpin->setFocus();
        // Without the selection the digits would be inserted into the old value instead of
        // replacing it.
        poSpin->selectAll();
        QTest::keyClicks(poSpin, "1000");
        QTest::keyClick(poSpin, Qt::Key_Return);
    }
}

void choosePort(QMainWindow* a_poWindow, const QString& a_oPort)
{
    auto* poBox = a_poWindow->findChild<QComboBox*>("comboBoxPortSelection");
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
    QTest::keyClicks(poEdit, a_oPath);
    QTest::keyClick(poEdit, Qt::Key_Return);
}

void pressFlash(QMainWindow* a_poWindow)
{
    // click() does nothing on a disabled button, and otherwise returns only after the connected
    // slots have run, including message boxes they open and wait for.
    if (auto* poButton = a_poWindow->findChild<QPushButton*>("pushButtonFlash"))
        poButton->click();
}

QList<NTestSupport::CDialogDriver::TAction> masterLogin()
{
    return {NTestSupport::CDialogDriver::type("m_oLineEditCurrentPassword", digits(MASTER_PIN, MASTER_PIN_LENGTH)),
            NTestSupport::CDialogDriver::accept()};
}

CFlashRoadTest::CFlashRoadTest()
    : m_poBed(new NUsbMock::CUsbTestBed)
{
}

CFlashRoadTest::~CFlashRoadTest() = default;

void CFlashRoadTest::SetUp()
{
    ASSERT_TRUE(m_oDir.isValid());
    ASSERT_TRUE(m_poBed->isMocked());
    QDir(dir()).mkpath("config/QUILMORAN");
    QDir(dir()).mkpath("home");
    // Both variables must be set before the first QSettings is created, or it would use the real
    // user's configuration.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir() + "/config"));
    qputenv("HOME", QFile::encodeName(dir() + "/home"));
    QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    oSettings.setValue("Language", 31);
    // Stored as at least four hex digits, so 0x1A would become "0x001a".
    oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()),
                       QStringLiteral("0x%1").arg(NDfuSim::SIM_VENDOR_ID, 4, 16, QLatin1Char('0')));
    oSettings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()),
                       QString::fromLatin1(NDfuSim::SIM_SESSION_KEY));
    oSettings.sync();
    ASSERT_EQ(m_oContext.acquire(), 0);
}

void CFlashRoadTest::TearDown()
{
    // A restart still on its way must not meet the end of the bed.
    EXPECT_TRUE(m_poBed->waitForScheduled(3000));
    // The wait above is an EXPECT, so the context is released even when it times out.
    m_oContext.release();
}

void CFlashRoadTest::storeFlashFile(const QString& a_oPath)
{
    QSettings oSettings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    oSettings.setValue("FlashFileName", a_oPath);
    oSettings.sync();
}

SFlashFile CFlashRoadTest::makeFile(const QString& a_oName, const SFileOptions& a_roOptions)
{
    return makeFlashFile(dir(), a_oName, a_roOptions);
}

CDfuUnit& CFlashRoadTest::addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, const SFlashFile& a_roInstalled,
                                 const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    // A list never moves its elements, and each unit is on the heap, so references handed out
    // earlier stay valid when a device is added, even during a run.
    m_oDfu.emplace_back(new CDfuUnit(*m_poBed, a_eMode, a_ui8Address, a_roInstalled, a_roChange));
    EXPECT_GE(m_oDfu.back()->bedId(), 0);
    return *m_oDfu.back();
}

int CFlashRoadTest::runProgram(CRoadUser& a_roUser)
{
    // Must come first, as runPexo returns only when the program has ended.
    a_roUser.install();
    QByteArray oProgram("pexo");
    QByteArray oPlatform("-platform");
    QByteArray oOffscreen("offscreen");
    // argv needs writable characters, which the local byte arrays own for the whole run; the
    // closing nullptr is not in the count of 3.
    char* apcArguments[] = {oProgram.data(), oPlatform.data(), oOffscreen.data(), nullptr};
    return NPexo::runPexo(3, apcArguments);
}

} // namespace NFlashRoadTest
