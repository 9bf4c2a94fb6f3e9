// The whole program in this process, through its entry function, under the
// umockdev preload: the real connection thread, the real libusb and
// QSerialPortInfo. On the bus: an FTDI adapter whose tty is played by the
// simulated serial device (running firmware), an adapter of the device
// vendor with a boot program that asks for an update, a DFU device answered
// by the DFU simulator and one that fails its identification. The user
// driver answers the boxes; a scenario on the GUI thread waits for what the
// window shows, bounded, and acts on it as a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <vector>

#include "bootsim/boot_program.h"
#include "dfusim/sim_device.h"
#include "dfusim/usbmock_adapter/sim_mock_handler.h"
#include "firmware/header.h"
#include "pexo/base/access_level.h"
#include "pexo/window/pexo_main_window.h"
#include "pexo/window/pexo_program.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/simulated_device.h"
#include "usb/dfu_cic/vendor_id.h"
#include "usbmock/serial_adapter.h"
#include "usbmock/test_bed.h"
#include "userdriver/user_driver.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& a_roText, std::ostream* a_poStream)
{
    *a_poStream << '"' << a_roText.toStdString() << '"';
}

namespace {

const char* const SETTINGS_FILE = "/config/QUILMORAN/Quilmoran Flash Tool.conf";

void appendU32(QByteArray* a_poBytes, quint32 a_ui32Value)
{
    for (int iShift = 24; iShift >= 0; iShift -= 8)
        a_poBytes->append(static_cast<char>((a_ui32Value >> iShift) & 0xFFu));
}

quint32 plainCrc32(const QByteArray& a_roBytes)
{
    quint32 ui32Crc = 0xFFFFFFFFu;
    for (char cByte : a_roBytes) {
        ui32Crc ^= static_cast<quint8>(cByte);
        for (int iBit = 0; iBit < 8; ++iBit)
            ui32Crc = (ui32Crc & 1u) ? (ui32Crc >> 1) ^ 0xEDB88320u : ui32Crc >> 1;
    }
    return ~ui32Crc;
}

// A firmware file for the simulated serial device (1.5.1, hardware 2.1.0.0,
// flash start 0x30000), byte by byte, with software version 3.<minor>.0.0.
QByteArray firmwareFile(quint8 a_ui8SoftwareMinor)
{
    QByteArray oImage;
    for (int i = 0; i < 200; ++i)
        oImage.append(static_cast<char>(i ^ 0x5A));
    QByteArray oBytes;
    appendU32(&oBytes, NFirmware::MAGIC_QXFW);
    appendU32(&oBytes, 0x30000);
    appendU32(&oBytes, 0x08030000);
    appendU32(&oBytes, 48);
    appendU32(&oBytes, static_cast<quint32>(oImage.size()));
    appendU32(&oBytes, plainCrc32(oImage));
    oBytes.append(static_cast<char>(3));
    oBytes.append(static_cast<char>(a_ui8SoftwareMinor));
    oBytes.append(QByteArray(6, '\0'));
    oBytes.append(QByteArray::fromHex("0201000000000000")); // hardware 2.1.0.0
    oBytes.append(QByteArray::fromHex("01000501"));         // device 1.5.1
    appendU32(&oBytes, 0);
    return oBytes + oImage;
}

// What a boot program in DFU mode, or on the line, reports about itself.
std::vector<std::uint8_t> bootHeader(const CDeviceID& a_roDevice)
{
    NFirmware::CHeader oHeader;
    oHeader.setMagicNumber(NFirmware::MAGIC_QXBL);
    oHeader.getDeviceID() = a_roDevice;
    oHeader.getHardwareVersionNumber() = NFirmware::CVersion(1, 0, 0, 0);
    oHeader.getSoftwareVersionNumber() = NFirmware::CVersion(0, 20, 1, 11055);
    std::vector<std::uint8_t> oBytes(48, 0);
    oHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

// A pty keeps what is written while nobody holds its other end, and a
// request heard from long ago is no request: the boot program starts to ask
// once the tool listens (the line is set to 9600 baud).
class CWaitForListener : public NBootSim::CBootPhase
{
public:
    NBootSim::EPhaseResult run(NBootSim::CBootLine& a_roLine, NBootSim::SBootSession& /*a_roSession*/,
                               std::mutex& /*a_roSessionMutex*/) override
    {
        while (!a_roLine.isStopped() && a_roLine.rate() != 9600)
            QThread::msleep(2);
        return a_roLine.isStopped() ? NBootSim::E_PHASE_END : NBootSim::E_PHASE_NEXT;
    }
};

// Steps that wait for the window, each within its own bound, and act.
class CScenario : public QObject
{
public:
    struct SStep
    {
        QString m_oWhat;
        std::function<bool(NPexo::CPexoMainWindow*)> m_oUntil;
        std::function<void(NPexo::CPexoMainWindow*)> m_oThen;
        int m_iTimeoutMs;
    };

    static CScenario* s_poInstance;
    static QList<SStep> s_oSteps;
    static QStringList s_oFailures;
    static QList<int> s_oProgress;

    static void install() { qAddPreRoutine(&CScenario::start); }

private:
    static void start()
    {
        s_poInstance = new CScenario;
        s_poInstance->setParent(qApp);
    }

    CScenario()
    {
        connect(&m_oTimer, &QTimer::timeout, this, [this] { poll(); });
        m_oTimer.start(10);
    }

    NPexo::CPexoMainWindow* window() const
    {
        for (QWidget* poWidget : QApplication::topLevelWidgets()) {
            if (auto* poWindow = qobject_cast<NPexo::CPexoMainWindow*>(poWidget))
                return poWindow->isVisible() ? poWindow : nullptr;
        }
        return nullptr;
    }

    void poll()
    {
        NPexo::CPexoMainWindow* poWindow = window();
        if (poWindow == nullptr || m_bBusy)
            return;
        if (m_poBar.isNull()) {
            m_poBar = poWindow->statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList");
            if (!m_poBar.isNull())
                connect(m_poBar, &QProgressBar::valueChanged, this, [](int a_iValue) { s_oProgress.append(a_iValue); });
        }
        if (m_iStep >= s_oSteps.size()) {
            m_oTimer.stop();
            poWindow->close();
            return;
        }
        const SStep& roStep = s_oSteps[m_iStep];
        if (!m_oDeadline.isForever() && m_oDeadline.hasExpired()) {
            s_oFailures << "timed out: " + roStep.m_oWhat + "; device list: " +
                               poWindow->findChild<QLabel*>("labelDeviceList")->text() +
                               "; result: " + poWindow->findChild<QLabel*>("labelResult")->text();
            m_oTimer.stop();
            poWindow->close();
            return;
        }
        if (m_oDeadline.isForever())
            m_oDeadline = QDeadlineTimer(roStep.m_iTimeoutMs);
        // A box of the user driver may be up: the window waits behind it.
        if (QApplication::activeModalWidget() != nullptr || !roStep.m_oUntil(poWindow))
            return;
        m_bBusy = true;
        if (roStep.m_oThen)
            roStep.m_oThen(poWindow);
        m_bBusy = false;
        ++m_iStep;
        m_oDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    }

    QTimer m_oTimer;
    int m_iStep = 0;
    bool m_bBusy = false;
    QDeadlineTimer m_oDeadline {QDeadlineTimer::Forever};
    QPointer<QProgressBar> m_poBar;
};

CScenario* CScenario::s_poInstance = nullptr;
QList<CScenario::SStep> CScenario::s_oSteps;
QStringList CScenario::s_oFailures;
QList<int> CScenario::s_oProgress;

template <typename T> T* child(NPexo::CPexoMainWindow* a_poWindow, const char* a_pcName)
{
    return a_poWindow->findChild<T*>(a_pcName);
}

QString text(NPexo::CPexoMainWindow* a_poWindow, const char* a_pcLabel)
{
    QLabel* poLabel = child<QLabel>(a_poWindow, a_pcLabel);
    return poLabel != nullptr ? poLabel->text() : QString("(no %1)").arg(a_pcLabel);
}

QAction* action(NPexo::CPexoMainWindow* a_poWindow, const QString& a_oText)
{
    for (QAction* poAction : a_poWindow->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (poAction->text() == a_oText)
            return poAction;
    }
    return nullptr;
}

bool ready(NPexo::CPexoMainWindow* a_poWindow)
{
    QComboBox* poPorts = child<QComboBox>(a_poWindow, "comboBoxPortSelection");
    return poPorts != nullptr && poPorts->isEnabled();
}

QString line(const QString& a_oColour, const QString& a_oText)
{
    return QString("<div align=left><font color='%1'>%2</font></align>").arg(a_oColour, a_oText);
}

TEST(WindowEndToEnd, FilesPortsDevicesResultsAndTheHeaderWriter)
{
    QTemporaryDir oTemp;
    ASSERT_TRUE(oTemp.isValid());
    const QString oRoot = oTemp.path();
    QDir(oRoot).mkpath("config/QUILMORAN");
    QDir(oRoot).mkpath("home");
    QDir(oRoot).mkpath("files");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(oRoot + "/config"));
    qputenv("HOME", QFile::encodeName(oRoot + "/home"));

    const QString oFirmware = oRoot + "/files/fw.fwf";
    const QString oOther = oRoot + "/files/other.fwf";
    for (const auto& roFile : {qMakePair(oFirmware, 5), qMakePair(oOther, 9)}) {
        QFile oFile(roFile.first);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write(firmwareFile(static_cast<quint8>(roFile.second)));
    }
    {
        QSettings oSettings(oRoot + SETTINGS_FILE, QSettings::IniFormat);
        oSettings.setValue("Language", 31);
        oSettings.setValue("FlashFileName", oFirmware);
        oSettings.setValue("PortSelection", "ttyUSB40");
        oSettings.setValue(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()), NDfuSim::SIM_VENDOR_ID);
    }

    // The bus. The simulators outlive the bed's handlers, the bed outlives
    // the program.
    NDfuSim::CDfuSimConfig oConfig;
    std::list<std::unique_ptr<NDfuSim::CDfuSimDevice>> oDfuDevices;
    std::list<std::shared_ptr<NDfuSim::CDfuSimMockHandler>> oHandlers;
    NUsbMock::CUsbTestBed oBed;
    ASSERT_TRUE(oBed.isMocked());
    const auto addAdapter = [&oBed](std::uint8_t a_ui8Address, const char* a_pcName, std::uint16_t a_ui16Vendor) {
        NUsbMock::CSerialPortSettings oPort;
        oPort.m_strName = a_pcName;
        oPort.m_strManufacturer = "FTDI";
        oPort.m_ui16VendorId = a_ui16Vendor;
        return NUsbMock::addSerialAdapter(oBed, 1, a_ui8Address, oPort);
    };
    // Port names no other test uses: the ports' lock files are shared by
    // every process of the machine.
    NUsbMock::CSerialAdapter oLinkAdapter = addAdapter(10, "ttyUSB40", 0x0403);
    NUsbMock::CSerialAdapter oBootAdapter = addAdapter(11, "ttyUSB41", NDfuSim::SIM_VENDOR_ID);
    ASSERT_GE(oLinkAdapter.m_iMaster, 0);
    ASSERT_GE(oBootAdapter.m_iMaster, 0);
    NSerialSim::CSimulatedDevice oDevice(oLinkAdapter.m_iMaster);
    NSerialSim::CSimDataChannel oChannel(oDevice);
    // The adapter's tty node, typed by its path. (A plain pty outside the
    // test bed is no terminal under the preload.)
    const QString oTypedPort = "/dev/ttyUSB40";

    NBootSim::CBootProgram oBoot(oBootAdapter.m_iMaster);
    oBoot.addPhase(std::make_unique<CWaitForListener>());
    NBootSim::SHeaderOptions oBootHeader;
    // The header of the firmware the boot program holds: a header beginning
    // with a request would be taken for a repeated request.
    oBootHeader.m_oHeader = bootHeader(CDeviceID(1, 5, 1));
    std::copy_n("QXFW", 4, oBootHeader.m_oHeader.begin());
    oBoot.addStandardPhases(NBootSim::SAnnounceOptions(), oBootHeader);
    oBoot.start();

    const auto addDfu = [&](std::uint8_t a_ui8Address, const CDeviceID& a_roDevice) -> NDfuSim::CDfuSimDevice& {
        oDfuDevices.emplace_back(new NDfuSim::CDfuSimDevice(oConfig, NDfuSim::E_MODE_BOOT, a_ui8Address));
        NDfuSim::CDfuSimDevice& roSim = *oDfuDevices.back();
        EXPECT_TRUE(roSim.installFlash(oConfig.m_ui32FirmwareHeaderAddress, bootHeader(a_roDevice)));
        oHandlers.push_back(std::make_shared<NDfuSim::CDfuSimMockHandler>(roSim));
        EXPECT_GE(oBed.addDevice(oHandlers.back()->settings(1), oHandlers.back()), 0);
        return roSim;
    };
    addDfu(12, CDeviceID(1, 13, 1));
    NDfuSim::CFault oNoInfo = NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL);
    oNoInfo.m_ui32Count = 0;
    addDfu(6, CDeviceID(1, 5, 1)).addFault(oNoInfo);

    const QString oAuto = "auto detect";
    const QString oIgx4 = "QUILMORAN IGX 4";
    const QString oRunningLine = line("Black", "ttyUSB40: " + oIgx4 + "  [HW 2.1.0.0] firmware 3.4.17.2301");
    const QString oCopy = oRoot + "/files/fw_Quilmoran Flash Tool.fwf";
    using CWindow = NPexo::CPexoMainWindow;
    CScenario::s_oSteps = {
        {"the stored file checked and shown",
         [](CWindow* w) { return text(w, "labelHeaderResult") == "File valid."; },
         [&](CWindow* w) {
             EXPECT_EQ(child<QLineEdit>(w, "lineEditFileName")->text(), oFirmware);
             EXPECT_EQ(text(w, "labelDeviceExt"), oIgx4);
             EXPECT_EQ(text(w, "labelMagicExt"), "Firmware");
             EXPECT_EQ(text(w, "labelCRCExt"), "OK");
             EXPECT_EQ(text(w, "labelFlashExt"), "OK");
             EXPECT_EQ(text(w, "labelSWExt"), "3.5.0.0");
         },
         5000},
        {"the stored port scanned alone",
         [&](CWindow* w) { return ready(w) && text(w, "labelDeviceList").contains("ttyUSB40"); },
         [&](CWindow* w) {
             QComboBox* poPorts = child<QComboBox>(w, "comboBoxPortSelection");
             QStringList oItems;
             for (int i = 0; i < poPorts->count(); ++i)
                 oItems << poPorts->itemText(i);
             EXPECT_EQ(oItems, (QStringList{oAuto, "ttyUSB40", "ttyUSB41", "DFU_12"}));
             EXPECT_EQ(poPorts->currentText(), "ttyUSB40");
             EXPECT_EQ(text(w, "labelDeviceList"), "Powered QUILMORAN device found:" + oRunningLine + "</p>");
             EXPECT_EQ(text(w, "labelResult"), "Compatible " + oIgx4 + " found.");
             // Choose "auto detect": every port.
             poPorts->setCurrentIndex(0);
             emit poPorts->activated(0);
         },
         60000},
        {"every port scanned",
         [](CWindow* w) { return ready(w) && text(w, "labelDeviceList").contains("DFU_12"); },
         [&](CWindow* w) {
             EXPECT_EQ(text(w, "labelDeviceList"),
                       "Powered QUILMORAN devices found:" + oRunningLine +
                           line("Grey", "ttyUSB41: " + oIgx4 +
                                            " [HW 1.0.0.0] update requested by bootloader 0.20.1.11055") +
                           line("Grey", "DFU_12: QUILMORAN IGX 100 [HW 1.0.0.0] update requested by bootloader "
                                        "0.20.1.11055") +
                           "</p>");
             EXPECT_EQ(text(w, "labelResult"), "Compatible " + oIgx4 + " found.");
             // A pty path typed into the port box, confirmed with Return.
             QComboBox* poPorts = child<QComboBox>(w, "comboBoxPortSelection");
             poPorts->lineEdit()->clear();
             QTest::keyClicks(poPorts->lineEdit(), oTypedPort);
             QTest::keyClick(poPorts->lineEdit(), Qt::Key_Return);
         },
         120000},
        {"the typed port scanned",
         [&](CWindow* w) { return ready(w) && text(w, "labelDeviceList").contains(oTypedPort); },
         [&](CWindow* w) {
             EXPECT_EQ(text(w, "labelDeviceList"),
                       "Powered QUILMORAN device found:" +
                           line("Black", oTypedPort + ": " + oIgx4 + "  [HW 2.1.0.0] firmware 3.4.17.2301") + "</p>");
             action(w, "&Search devices")->trigger();
         },
         60000},
        {"a rescan over every port",
         [&](CWindow* w) { return ready(w) && text(w, "labelDeviceList").contains("DFU_12"); },
         [&](CWindow* w) {
             EXPECT_EQ(child<QComboBox>(w, "comboBoxPortSelection")->currentText(), oAuto);
             EXPECT_TRUE(text(w, "labelDeviceList").startsWith("Powered QUILMORAN devices found:" + oRunningLine));
             // The header writer at the development level.
             NPexo::CAccessLevel::instance()->setAccessLevel(NPexo::CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
             child<QLineEdit>(w, "lineEditSW")->setText("3.6.2.77");
             action(w, "&Write Header")->trigger();
         },
         120000},
        {"the copy checked",
         [&](CWindow* w) { return child<QLineEdit>(w, "lineEditFileName")->text() == oCopy; },
         [&](CWindow* w) {
             EXPECT_EQ(text(w, "labelHeaderResult"), "File valid.");
             EXPECT_EQ(text(w, "labelSWExt"), "3.6.2.77");
             action(w, "&Open...")->trigger();
         },
         5000},
        {"the file opened through the dialog",
         [&](CWindow* w) { return child<QLineEdit>(w, "lineEditFileName")->text() == oOther; },
         [&](CWindow* w) {
             EXPECT_EQ(text(w, "labelHeaderResult"), "File valid.");
             EXPECT_EQ(text(w, "labelSWExt"), "3.9.0.0");
         },
         10000},
    };
    CScenario::install();

    const QString oRecord = oRoot + "/record.txt";
    NTestSupport::CUserDriver::installAtStartup("modal click Ok\n"
                                                "modal click Ok\n"
                                                "modal type fileNameEdit " + oOther + " ; accept\n",
                                                oRecord);
    QByteArray oProgram("pexo");
    QByteArray oPlatform("-platform");
    QByteArray oOffscreen("offscreen");
    char* apcArguments[] = {oProgram.data(), oPlatform.data(), oOffscreen.data(), nullptr};
    EXPECT_EQ(NPexo::runPexo(3, apcArguments), 0);
    EXPECT_TRUE(CScenario::s_oFailures.isEmpty()) << qPrintable(CScenario::s_oFailures.join('\n'));

    // The boxes: one "Not responding devices" warning per port listing.
    QFile oRecorded(oRecord);
    ASSERT_TRUE(oRecorded.open(QIODevice::ReadOnly));
    const QStringList oLines = QString::fromUtf8(oRecorded.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(oLines.size(), 3) << qPrintable(oLines.join('\n'));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(oLines[i].startsWith("modal\tQMessageBox\t\tNot responding devices\t"
                                         "The following devices with errors were found:\\nDFU_6: no device info\\n\t"))
            << qPrintable(oLines[i]);
    }
    EXPECT_TRUE(oLines[2].startsWith("modal\tQFileDialog\t")) << qPrintable(oLines[2]);

    // The search progress went through values between the ends.
    EXPECT_TRUE(std::any_of(CScenario::s_oProgress.begin(), CScenario::s_oProgress.end(),
                            [](int a_iValue) { return a_iValue > 0 && a_iValue < 100; }));

    // The copy: the original with the new software version in bytes 24-31.
    QFile oCopied(oCopy);
    ASSERT_TRUE(oCopied.open(QIODevice::ReadOnly));
    QByteArray oExpected = firmwareFile(5);
    oExpected.replace(24, 8, QByteArray::fromHex("030600020000004d"));
    EXPECT_EQ(oCopied.readAll(), oExpected);
    QFile oOriginal(oFirmware);
    ASSERT_TRUE(oOriginal.open(QIODevice::ReadOnly));
    EXPECT_EQ(oOriginal.readAll(), firmwareFile(5));

    // The stored settings: the last file; the typed port was not in the
    // rescan's list, so the port choice was emptied.
    QSettings oSettings(oRoot + SETTINGS_FILE, QSettings::IniFormat);
    EXPECT_EQ(oSettings.value("FlashFileName").toString(), oOther);
    EXPECT_EQ(oSettings.value("PortSelection").toString(), "");
    oBoot.stop();
    EXPECT_TRUE(oBed.waitForScheduled(3000));
}

} // namespace
