// The user's flash roads through the whole program: the entry function in
// this process, the real connection thread and download handlers, the
// serial adapters and DFU devices in a umockdev test bed, played by the
// simulated devices. One road per test, one test per process.
#include <QAction>
#include <QMainWindow>
#include <QMessageBox>

#include "dialogdriver/dialog_driver.h"
#include "firmware/magic_numbers.h"
#include "flash_road_fixture.h"

using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NFlashRoadTest
{

namespace
{

const QString SUCCESS_TEXT =
    QStringLiteral("Device has been successfully flashed. Please, check all configuration data.");
const QString NOTICE_TEXT = QStringLiteral(
    "Save the configuration, before you start the firmware update or downgrade!\n\nDo you really want to proceed?");
const QString COMPATIBLE = QStringLiteral("Compatible QUILMORAN IGX 4 found.");

QStringList boxTitlesAndTexts(const SRunRecord& a_roRun)
{
    QStringList oBoxes;
    for (const CDialogRecord& roBox : a_roRun.boxes())
        oBoxes << roBox.m_oTitle + QStringLiteral(": ") + roBox.m_oText;
    return oBoxes;
}

QStringList classes(const SRunRecord& a_roRun)
{
    QStringList oClasses;
    for (const CDialogRecord& roRecord : a_roRun.m_oDialogs) {
        if (!roRecord.m_bProgress)
            oClasses << roRecord.m_oClassName;
    }
    return oClasses;
}

std::string describe(const SRunRecord& a_roRun)
{
    return (QStringLiteral("notes: ") + a_roRun.m_oNotes.join(" | ") + QStringLiteral("\nboxes: ") +
            boxTitlesAndTexts(a_roRun).join(" | ") + QStringLiteral("\nmodal: ") + classes(a_roRun).join(" | "))
        .toStdString();
}

// The "Notice" box, read as the user sees it, answered a_iButton.
QList<CDialogDriver::TAction> notice(int a_iButton)
{
    return {CRoadUser::readWindow("notice.progress", "ProgressBarDeviceList"), CDialogDriver::click(a_iButton)};
}

CRoadUser::TWindowCondition always()
{
    return [](QMainWindow*) { return true; };
}

// The usual start of a road: once the search lists a_oShown, the timings
// go to 1000 ms and Flash is pressed.
void pressFlashWhenListed(CRoadUser& a_roUser, const QString& a_oShown)
{
    a_roUser.window("timings", searchShows(a_oShown), setTimingsTo1000)
        .window("flash", searchShows(a_oShown), [](QMainWindow* a_poWindow) {
            CRoadUser::current()->read(a_poWindow, "before.devices", "labelDeviceList");
            CRoadUser::current()->read(a_poWindow, "before.result", "labelResult");
            pressFlash(a_poWindow);
        });
}

// Once the flash is over and a search lists a_oShown: what the window shows
// then, and the window closed.
void closeWhenListed(CRoadUser& a_roUser, const QString& a_oShown)
{
    a_roUser.window("after", searchShows(a_oShown), [](QMainWindow* a_poWindow) {
        CRoadUser::current()->read(a_poWindow, "after.devices", "labelDeviceList");
        CRoadUser::current()->read(a_poWindow, "after.result", "labelResult");
        CRoadUser::current()->read(a_poWindow, "after.progress", "ProgressBarDeviceList");
        CRoadUser::current()->read(a_poWindow, "after.status", "StatusCodeDfuDevice");
        CRoadUser::current()->note(QStringLiteral("magic %1").arg(bootloaderMagic(a_poWindow)));
        a_poWindow->close();
    });
}

class FlashRoad : public CFlashRoadTest
{
};

} // namespace

// Road 1: open the file, choose the adapter's port, flash over the serial
// boot program; the device asks for a login first.
TEST_F(FlashRoad, SerialSuccess)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_ui32Level = 0;
    CSerialLine oLine(bed(), 10, "ttyUSB0", oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    oUser.window("timings", searchShows("ttyUSB0"), setTimingsTo1000)
        .window("open", always(),
                [](QMainWindow* a_poWindow) {
                    for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
                        if (poAction->text() == QLatin1String("&Open..."))
                            poAction->trigger();
                    }
                })
        .modal({CDialogDriver::type("fileNameEdit", oFile.m_oPath), CDialogDriver::accept()})
        .window("file shown", [](QMainWindow* a_poWindow) { return CRoadUser::text(a_poWindow, "labelHeaderResult") == "File valid."; },
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "file.result", "labelHeaderResult");
                    CRoadUser::current()->read(a_poWindow, "file.crc", "labelCRCExt");
                    choosePort(a_poWindow, "ttyUSB0");
                })
        .window("flash", searchShows("ttyUSB0"),
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "before.devices", "labelDeviceList");
                    CRoadUser::current()->read(a_poWindow, "before.result", "labelResult");
                    pressFlash(a_poWindow);
                })
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})  // login request
        .modal(masterLogin())
        .modal({CDialogDriver::click(QMessageBox::Ok)})  // login succeeded
        .modal({CRoadUser::readWindow("question.progress", "ProgressBarDeviceList"),
                CRoadUser::readWindow("question.result", "labelResult"),
                CDialogDriver::click(QMessageBox::Yes)})
        .modal({CRoadUser::readWindow("success.status", "StatusCodeDfuDevice"), CDialogDriver::click(QMessageBox::Ok)})
        .window("after", searchShows("firmware 1.1.0.0"),
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "after.devices", "labelDeviceList");
                    CRoadUser::current()->read(a_poWindow, "after.progress", "ProgressBarDeviceList");
                    CRoadUser::current()->note(QStringLiteral("magic %1").arg(bootloaderMagic(a_poWindow)));
                    a_poWindow->close();
                });
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(roRun.reading("file.result").m_oText, "File valid.");
    EXPECT_EQ(roRun.reading("file.crc").m_oText, "OK");
    EXPECT_TRUE(roRun.reading("before.devices").m_oText.contains("<font color='Black'>ttyUSB0: QUILMORAN IGX 4"))
        << roRun.reading("before.devices").m_oText.toStdString();
    EXPECT_EQ(roRun.reading("before.result").m_oText, COMPATIBLE);
    EXPECT_TRUE(roRun.reading("notice.progress").m_bEnabled);
    EXPECT_FALSE(roRun.reading("question.progress").m_bEnabled);
    EXPECT_FALSE(roRun.reading("success.status").m_bVisible);
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);

    ASSERT_GE(roRun.boxes().size(), 5) << describe(roRun);
    const CDialogRecord oNotice = roRun.boxes().at(0);
    EXPECT_EQ(oNotice.m_oTitle, "Notice");
    EXPECT_EQ(oNotice.m_oText, NOTICE_TEXT);
    EXPECT_EQ(oNotice.m_iIcon, int(QMessageBox::Warning));
    EXPECT_EQ(classes(roRun).mid(1, 5), (QStringList{"QMessageBox", "QMessageBox", "NAccessCtrl::CAccessCtrlLogin",
                                                     "QMessageBox", "QMessageBox"}));
    const CDialogRecord oSuccess = roRun.boxes().last();
    EXPECT_EQ(oSuccess.m_oInformativeText, SUCCESS_TEXT);
    EXPECT_TRUE(oSuccess.m_oTitle.isEmpty());

    EXPECT_EQ(oLine.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 1000, 1000}));
    EXPECT_EQ(oLine.flash().m_oMemory, oFile.m_oBytes);
    EXPECT_TRUE(oLine.renewed());
    EXPECT_TRUE(roRun.reading("after.devices").m_oText.contains("ttyUSB0: QUILMORAN IGX 4"));
}

// Road 2: the DFU device listed as "DFU_12"; its address chooses the USB
// handler, which flashes it directly.
TEST_F(FlashRoad, UsbSuccess)
{
    SFileOptions oInstalled;
    oInstalled.m_oSoftware = INSTALLED;
    oInstalled.m_ui32Seed = 2;
    const SFlashFile oOld = makeFile("installed.fwf", oInstalled);
    const SFlashFile oFile = makeFile("igx4.fwf");
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    storeFlashFile(oFile.m_oPath);

    CRoadUser oUser;
    pressFlashWhenListed(oUser, "DFU_12");
    oUser.modal(notice(QMessageBox::Yes))
        .modal({CRoadUser::readWindow("question.status", "StatusCodeDfuDevice"),
                CRoadUser::readWindow("question.progress", "ProgressBarDeviceList"),
                CDialogDriver::click(QMessageBox::Yes)})
        .modal({CRoadUser::readWindow("success.status", "StatusCodeDfuDevice"), CDialogDriver::click(QMessageBox::Ok)});
    // The device now runs its new firmware, which the search does not list.
    closeWhenListed(oUser, "No port available.");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_TRUE(roRun.reading("before.devices").m_oText.contains("<font color='Black'>DFU_12: QUILMORAN IGX 4"))
        << roRun.reading("before.devices").m_oText.toStdString();
    EXPECT_EQ(roRun.reading("before.result").m_oText, COMPATIBLE);
    const SReading oStatus = roRun.reading("question.status");
    EXPECT_TRUE(oStatus.m_bVisible);
    EXPECT_EQ(oStatus.m_oText, "Status Code: 0");
    EXPECT_TRUE(roRun.reading("success.status").m_bVisible);
    EXPECT_FALSE(roRun.reading("question.progress").m_bEnabled);
    EXPECT_FALSE(roRun.reading("after.status").m_bVisible);
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);

    ASSERT_EQ(roRun.boxes().size(), 3) << describe(roRun);
    EXPECT_EQ(roRun.boxes().at(1).m_oText, "QUILMORAN IGX 4 has been selected.");
    EXPECT_EQ(roRun.boxes().at(2).m_oInformativeText, SUCCESS_TEXT);
    EXPECT_EQ(roDfu.flash(oFile.m_oBytes.size()), oFile.m_oBytes);
}

} // namespace NFlashRoadTest
