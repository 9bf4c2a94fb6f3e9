// The whole program in this process, through its entry function, on the
// program bed of the flash roads: the real connection thread, the real
// libusb and QSerialPortInfo under the umockdev preload. On the bus: an FTDI
// adapter whose tty is played by the simulated serial device (running
// firmware), an adapter of the device vendor with a boot program that asks
// for an update, a DFU device answered by the DFU simulator and one that
// fails its identification. The bed's user answers the boxes, waits for what
// the window shows and acts on it as a user would.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "dfusim/sim_constants.h"
#include "firmware/header.h"
#include "firmware/magic_numbers.h"
#include "pexo/base/access_level.h"
#include "programbed/program_bed.h"
#include "usb/dfu_cic/vendor_id.h"

namespace {

using namespace NProgramBed;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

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

QString line(const QString& a_oColour, const QString& a_oText)
{
    return QString("<div align=left><font color='%1'>%2</font></align>").arg(a_oColour, a_oText);
}

QComboBox* portBox(QMainWindow* a_poWindow)
{
    return a_poWindow->findChild<QComboBox*>("comboBoxPortSelection");
}

QString fileName(QMainWindow* a_poWindow)
{
    return CRoadUser::text(a_poWindow, "lineEditFileName");
}

// The port box may be chosen again: the search is over.
bool ready(QMainWindow* a_poWindow)
{
    return CRoadUser::isEnabled(a_poWindow, "comboBoxPortSelection");
}

CRoadUser::TWindowCondition listed(const QString& a_oText)
{
    return [a_oText](QMainWindow* a_poWindow) {
        return ready(a_poWindow) && CRoadUser::text(a_poWindow, "labelDeviceList").contains(a_oText);
    };
}

class WindowEndToEnd : public CProgramBed
{
};

TEST_F(WindowEndToEnd, FilesPortsDevicesResultsAndTheHeaderWriter)
{
    QDir(dir()).mkpath("files");
    const QString oFirmware = dir() + "/files/fw.fwf";
    const QString oOther = dir() + "/files/other.fwf";
    for (const auto& roFile : {qMakePair(oFirmware, 5), qMakePair(oOther, 9)}) {
        QFile oFile(roFile.first);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        oFile.write(firmwareFile(static_cast<quint8>(roFile.second)));
    }
    const QString oLinkPort = portName(0);
    const QString oBootPort = portName(1);
    storeFlashFile(oFirmware);
    storeSetting("PortSelection", oLinkPort);
    // The vendor id in decimal, as older installations stored it.
    storeSetting(QLatin1String(qx_usb::dfu_cic::vendorIdSettingName()), NDfuSim::SIM_VENDOR_ID);

    // The running device: an IGX 4, hardware 2.1.0.0, firmware 3.4.17.2301.
    SSerialDeviceOptions oRunning;
    oRunning.m_oHardware = NFirmware::CVersion(2, 1, 0, 0);
    oRunning.m_oFirmware = NFirmware::CVersion(3, 4, 17, 2301);
    ASSERT_TRUE(addSerialLine(10, oLinkPort, oRunning).isValid());
    // A boot program on an adapter of the device vendor. The header of the
    // firmware it holds: a header beginning with a request would be taken
    // for a repeated request.
    SSerialDeviceOptions oWaiting;
    oWaiting.m_ui16AdapterVendorId = NDfuSim::SIM_VENDOR_ID;
    oWaiting.m_bBootProgramOnly = true;
    oWaiting.m_oTimings.m_ui32AnnouncePeriodMs = 100;
    oWaiting.m_oBootHeader = bootHeader(CDeviceID(1, 5, 1));
    std::copy_n("QXFW", 4, oWaiting.m_oBootHeader.begin());
    ASSERT_TRUE(addSerialLine(11, oBootPort, oWaiting).isValid());
    // The adapter's tty node, typed by its path. (A plain pty outside the
    // test bed is no terminal under the preload.)
    const QString oTypedPort = "/dev/" + oLinkPort;

    addDfu(NDfuSim::E_MODE_BOOT, 12, bootHeader(CDeviceID(1, 13, 1)), SDeviceTimings());
    SDeviceTimings oNoInfo;
    oNoInfo.m_oStalls = {NDfuSim::CFault::onRegister(NDfuSim::E_CIC_DEVICE_ADDRESS, NDfuSim::E_FAULT_STALL)};
    oNoInfo.m_oStalls.back().m_ui32Count = 0;
    addDfu(NDfuSim::E_MODE_BOOT, 6, bootHeader(CDeviceID(1, 5, 1)), oNoInfo);

    const QString oAuto = "auto detect";
    const QString oIgx4 = "QUILMORAN IGX 4";
    const QString oRunningLine = line("Black", oLinkPort + ": " + oIgx4 + "  [HW 2.1.0.0] firmware 3.4.17.2301");
    const QString oCopy = dir() + "/files/fw_Quilmoran Flash Tool.fwf";
    QList<int> oProgress;
    CRoadUser oUser;
    oUser.window("the search progress watched", [](QMainWindow* w) { return w->statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList") != nullptr; },
                 [&oProgress](QMainWindow* w) {
                     QObject::connect(w->statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList"),
                                      &QProgressBar::valueChanged, [&oProgress](int a_iValue) { oProgress << a_iValue; });
                 })
        .window("the stored file checked and shown",
                [](QMainWindow* w) { return CRoadUser::text(w, "labelHeaderResult") == "File valid."; },
                [&](QMainWindow* w) {
                    EXPECT_EQ(fileName(w), oFirmware);
                    EXPECT_EQ(CRoadUser::text(w, "labelDeviceExt"), oIgx4);
                    EXPECT_EQ(CRoadUser::text(w, "labelMagicExt"), "Firmware");
                    EXPECT_EQ(CRoadUser::text(w, "labelCRCExt"), "OK");
                    EXPECT_EQ(CRoadUser::text(w, "labelFlashExt"), "OK");
                    EXPECT_EQ(CRoadUser::text(w, "labelSWExt"), "3.5.0.0");
                })
        .window("the stored port scanned alone", listed(oLinkPort), [&](QMainWindow* w) {
            QComboBox* poPorts = portBox(w);
            QStringList oItems;
            for (int i = 0; i < poPorts->count(); ++i)
                oItems << poPorts->itemText(i);
            EXPECT_EQ(oItems, (QStringList{oAuto, oLinkPort, oBootPort, "DFU_12"}));
            EXPECT_EQ(poPorts->currentText(), oLinkPort);
            EXPECT_EQ(CRoadUser::text(w, "labelDeviceList"), "Powered QUILMORAN device found:" + oRunningLine + "</p>");
            EXPECT_EQ(CRoadUser::text(w, "labelResult"), "Compatible " + oIgx4 + " found.");
            // Choose "auto detect": every port.
            poPorts->setCurrentIndex(0);
            emit poPorts->activated(0);
        })
        .window("every port scanned", listed("DFU_12"), [&](QMainWindow* w) {
            EXPECT_EQ(CRoadUser::text(w, "labelDeviceList"),
                      "Powered QUILMORAN devices found:" + oRunningLine +
                          line("Grey", oBootPort + ": " + oIgx4 +
                                           " [HW 1.0.0.0] update requested by bootloader 0.20.1.11055") +
                          line("Grey", "DFU_12: QUILMORAN IGX 100 [HW 1.0.0.0] update requested by bootloader "
                                       "0.20.1.11055") +
                          "</p>");
            EXPECT_EQ(CRoadUser::text(w, "labelResult"), "Compatible " + oIgx4 + " found.");
            // A pty path typed into the port box, confirmed with Return.
            QComboBox* poPorts = portBox(w);
            poPorts->lineEdit()->clear();
            QTest::keyClicks(poPorts->lineEdit(), oTypedPort);
            QTest::keyClick(poPorts->lineEdit(), Qt::Key_Return);
        })
        .window("the typed port scanned", listed(oTypedPort), [&](QMainWindow* w) {
            EXPECT_EQ(CRoadUser::text(w, "labelDeviceList"),
                      "Powered QUILMORAN device found:" +
                          line("Black", oTypedPort + ": " + oIgx4 + "  [HW 2.1.0.0] firmware 3.4.17.2301") + "</p>");
            triggerAction(w, "&Search devices");
        })
        .window("a rescan over every port", listed("DFU_12"), [&](QMainWindow* w) {
            EXPECT_EQ(portBox(w)->currentText(), oAuto);
            EXPECT_TRUE(CRoadUser::text(w, "labelDeviceList").startsWith("Powered QUILMORAN devices found:" + oRunningLine));
            // The header writer at the development level.
            NPexo::CAccessLevel::instance()->setAccessLevel(NPexo::CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
            w->findChild<QLineEdit*>("lineEditSW")->setText("3.6.2.77");
            triggerAction(w, "&Write Header");
        })
        .window("the copy checked", [&](QMainWindow* w) { return fileName(w) == oCopy; },
                [&](QMainWindow* w) {
                    EXPECT_EQ(CRoadUser::text(w, "labelHeaderResult"), "File valid.");
                    EXPECT_EQ(CRoadUser::text(w, "labelSWExt"), "3.6.2.77");
                    triggerAction(w, "&Open...");
                })
        .window("the file opened through the dialog", [&](QMainWindow* w) { return fileName(w) == oOther; },
                [&](QMainWindow* w) {
                    EXPECT_EQ(CRoadUser::text(w, "labelHeaderResult"), "File valid.");
                    EXPECT_EQ(CRoadUser::text(w, "labelSWExt"), "3.9.0.0");
                    w->close();
                })
        // The "Not responding devices" box of each listing of every port.
        .modal(click(QMessageBox::Ok))
        .modal(click(QMessageBox::Ok))
        .modal({CDialogDriver::type("fileNameEdit", oOther), CDialogDriver::accept()});
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    // The boxes: one "Not responding devices" warning per port listing.
    ASSERT_EQ(roRun.m_oDialogs.size(), 3) << describe(roRun);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(roRun.m_oDialogs[i].m_oClassName, "QMessageBox");
        EXPECT_EQ(roRun.m_oDialogs[i].m_oTitle, "Not responding devices");
        EXPECT_EQ(roRun.m_oDialogs[i].m_oText, "The following devices with errors were found:\nDFU_6: no device info\n");
    }
    EXPECT_EQ(roRun.m_oDialogs[2].m_oClassName, "QFileDialog");

    // The search progress went through values between the ends.
    EXPECT_TRUE(std::any_of(oProgress.begin(), oProgress.end(), [](int a_iValue) { return a_iValue > 0 && a_iValue < 100; }));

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
    EXPECT_EQ(storedSetting("FlashFileName").toString(), oOther);
    EXPECT_EQ(storedSetting("PortSelection").toString(), "");
}

} // namespace
