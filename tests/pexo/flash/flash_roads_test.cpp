// The user's flash roads through the whole program: the entry function in
// this process, the real connection thread and download handlers, the
// serial adapters and DFU devices in a umockdev test bed, played by the
// simulated devices. One road per test, one test per process.
#include <QAction>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegularExpression>

#include "dfusim/sim_constants.h"
#include "dialogdriver/dialog_driver.h"
#include "downloadhandler/download_handler.h"
#include "firmware/magic_numbers.h"
#include "programbed/program_bed.h"

using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace NFlashRoadTest
{

using namespace NProgramBed;

namespace
{

const QString COMPATIBLE = QStringLiteral("Compatible QUILMORAN IGX 4 found.");
const QString PORT = portName(0);
const QString PORT_2 = portName(1);

std::size_t downloadBlocks(const NDfuSim::CDfuSimDevice& a_roSim)
{
    std::size_t uBlocks = 0;
    for (const NDfuSim::CRequestRecord& roRecord : a_roSim.requests()) {
        if (roRecord.m_ui8Request == NDfuSim::E_DFU_DNLOAD && roRecord.m_ui16Value >= 2)
            ++uBlocks;
    }
    return uBlocks;
}

class FlashRoad : public CProgramBed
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
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    oUser.window("timings", searchShows(PORT), setTimingsTo1000)
        .window("open", always(),
                [](QMainWindow* a_poWindow) { triggerAction(a_poWindow, "&Open..."); })
        .modal({CDialogDriver::type("fileNameEdit", oFile.m_oPath), CDialogDriver::accept()})
        .window("file shown", [](QMainWindow* a_poWindow) { return CRoadUser::text(a_poWindow, "labelHeaderResult") == "File valid."; },
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "file.result", "labelHeaderResult");
                    CRoadUser::current()->read(a_poWindow, "file.crc", "labelCRCExt");
                    choosePort(a_poWindow, PORT);
                })
        .window("flash", searchShows(PORT),
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "before.devices", "labelDeviceList");
                    CRoadUser::current()->read(a_poWindow, "before.result", "labelResult");
                    pressFlash(a_poWindow);
                    // The flash is over and the search after it has begun.
                    noteFocus(a_poWindow, "search");
                })
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})  // login request
        .modal(masterLogin())
        .modal({CDialogDriver::click(QMessageBox::Ok)})  // login succeeded
        .modal({CRoadUser::readWindow("question.progress", "ProgressBarDeviceList"),
                CDialogDriver::click(QMessageBox::Yes)})
        .modal({CRoadUser::readWindow("success.status", "StatusCodeDfuDevice"), CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, "firmware 1.1.0.0");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(roRun.reading("file.result").m_oText, "File valid.");
    EXPECT_EQ(roRun.reading("file.crc").m_oText, "OK");
    EXPECT_TRUE(roRun.reading("before.devices").m_oText.contains("<font color='Black'>" + PORT + ": QUILMORAN IGX 4"))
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
    EXPECT_EQ(dialogClasses(roRun).mid(1, 5), (QStringList{"QMessageBox", "QMessageBox", "NAccessCtrl::CAccessCtrlLogin",
                                                     "QMessageBox", "QMessageBox"}));
    const CDialogRecord oSuccess = roRun.boxes().last();
    EXPECT_EQ(oSuccess.m_oInformativeText, SUCCESS_TEXT);
    EXPECT_TRUE(oSuccess.m_oTitle.isEmpty());

    EXPECT_EQ(oLine.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 1000, 1000}));
    EXPECT_EQ(oLine.flash().m_oMemory, oFile.m_oBytes);
    EXPECT_TRUE(oLine.renewed());
    EXPECT_TRUE(roRun.reading("after.devices").m_oText.contains(PORT + ": QUILMORAN IGX 4"));
    // During the search the user's keys go to no widget; Flash has the
    // focus again once the search is over.
    EXPECT_TRUE(roRun.m_oNotes.contains("search focus none")) << describe(roRun);
    EXPECT_TRUE(roRun.m_oNotes.contains("after focus pushButtonFlash")) << describe(roRun);
}

// Road 2: the DFU device listed as "DFU_12"; its address chooses the USB
// handler, which flashes it directly. During the search after the flash the
// user goes back one widget with Shift+Tab, to the last of the window's
// chain: the focus stays there, where the search's end, which leaves Flash
// disabled, would give it to the first.
TEST_F(FlashRoad, UsbSuccess)
{
    const SFlashFile oOld = makeInstalledFile();
    const SFlashFile oFile = makeFile("igx4.fwf");
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    storeFlashFile(oFile.m_oPath);

    CRoadUser oUser;
    pressFlashWhenListed(oUser, "DFU_12", {}, [](QMainWindow* a_poWindow) {
        pressKey(a_poWindow, Qt::Key_Backtab, Qt::ShiftModifier);
        noteFocus(a_poWindow, "tabbed");
    });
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
    const QStringList oTabbed = roRun.m_oNotes.filter(QRegularExpression("^tabbed focus "));
    ASSERT_EQ(oTabbed.size(), 1) << describe(roRun);
    const QString oChosen = oTabbed.first().mid(QStringLiteral("tabbed focus ").size());
    EXPECT_NE(oChosen, "none");
    EXPECT_TRUE(roRun.m_oNotes.contains("after focus " + oChosen)) << describe(roRun);
}

// Road 4: "Notice" answered No leaves everything as it was; a Cancel in
// the handler's countdown ends the flash without a box of the window, and
// the end steps run. The device already reports the level the bootloader
// command needs. During the search after the flash the user clicks into
// the window, where the click gives the focus to the scroll area around
// the labels: it stays there.
TEST_F(FlashRoad, Cancel)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    // Its boot program speaks only after the countdown, so the Cancel in
    // the countdown always comes first.
    oDevice.m_uKillsBeforeAnnounce = 1;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    std::size_t uFramesBefore = 0;
    CRoadUser oUser;
    oUser.window("timings", searchShows(PORT), setTimingsTo1000)
        .window("flash", searchShows(PORT),
                [&](QMainWindow* a_poWindow) {
                    uFramesBefore = oLine.linkFrames();
                    pressFlash(a_poWindow);
                })
        .modal(notice(QMessageBox::No))
        .window("after No", always(),
                [&](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "no.ports", "comboBoxPortSelection");
                    CRoadUser::current()->read(a_poWindow, "no.progress", "ProgressBarDeviceList");
                    CRoadUser::current()->note(QStringLiteral("frames %1").arg(oLine.linkFrames() - uFramesBefore));
                    noteFocus(a_poWindow, "no");
                    pressFlash(a_poWindow);
                    clickOn(a_poWindow, "labelHeaderResult");
                    noteFocus(a_poWindow, "clicked");
                })
        .modal(notice(QMessageBox::Yes))
        .cancelProgressWhen(CDialogDriver::labelContains("Resetting"));
    // The device has reset into its boot program, which waits for the
    // tool: the new search finds nothing.
    closeWhenListed(oUser, "No powered QUILMORAN device found.");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_TRUE(roRun.reading("no.ports").m_bEnabled);
    EXPECT_TRUE(roRun.reading("no.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("frames 0")) << describe(roRun);
    EXPECT_EQ(boxTitlesAndTexts(roRun), (QStringList{"Notice: " + NOTICE_TEXT, "Notice: " + NOTICE_TEXT}));
    EXPECT_TRUE(roRun.progressLabels().contains("Resetting QUILMORAN IGX 4 in 1 seconds"))
        << roRun.progressLabels().join(" | ").toStdString();
    EXPECT_EQ(oLine.commandWords(), (std::vector<std::uint32_t>{0xF0001000u, 1, 1000, 1000, 1000}));
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("magic 0")) << describe(roRun);
    EXPECT_TRUE(oLine.flash().m_oMemory.empty());
    // Flash had the focus again after the No; the user's click during the
    // search keeps its widget.
    EXPECT_TRUE(roRun.m_oNotes.contains("no focus pushButtonFlash")) << describe(roRun);
    EXPECT_TRUE(roRun.m_oNotes.contains("clicked focus scrollArea")) << describe(roRun);
    EXPECT_TRUE(roRun.m_oNotes.contains("after focus scrollArea")) << describe(roRun);
}

// Road 6: a broken checksum, then a manufacturing file at the customer
// level, then one with a broken checksum too; each is refused before any
// handler exists.
TEST_F(FlashRoad, BadFile)
{
    SFileOptions oBroken;
    oBroken.m_bBrokenChecksum = true;
    const SFlashFile oFile = makeFile("broken.fwf", oBroken);
    SFileOptions oManufacturing;
    oManufacturing.m_ui32Magic = 0x51584D46; // "QXMF"
    const SFlashFile oManufacturingFile = makeFile("manufacturing.fwf", oManufacturing);
    oManufacturing.m_bBrokenChecksum = true;
    const SFlashFile oBrokenManufacturingFile = makeFile("manufacturing_broken.fwf", oManufacturing);
    SSerialDeviceOptions oDevice;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    std::size_t uFramesBefore = 0;
    CRoadUser oUser;
    // A stored file that fails its check is forgotten at the start: the
    // user opens it.
    oUser.window("timings", searchShows(PORT), setTimingsTo1000)
        .window("broken file", searchShows(PORT),
                [&](QMainWindow* a_poWindow) { typeFileName(a_poWindow, oFile.m_oPath); })
        .window("flash",
                [](QMainWindow* a_poWindow) {
                    return CRoadUser::text(a_poWindow, "labelHeaderResult") == "Checksum is not valid." &&
                           CRoadUser::isEnabled(a_poWindow, "pushButtonFlash");
                },
                [&](QMainWindow* a_poWindow) {
                     CRoadUser::current()->read(a_poWindow, "broken.file", "labelHeaderResult");
                     uFramesBefore = oLine.linkFrames();
                     pressFlash(a_poWindow);
                 })
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .window("manufacturing file", always(),
                [&](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "broken.ports", "comboBoxPortSelection");
                    typeFileName(a_poWindow, oManufacturingFile.m_oPath);
                })
        .window("flash again",
                [](QMainWindow* a_poWindow) {
                    return CRoadUser::text(a_poWindow, "labelHeaderResult").startsWith("You don't") &&
                           CRoadUser::isEnabled(a_poWindow, "pushButtonFlash");
                },
                pressFlash)
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        // 128 with a broken checksum is not exactly 128.
        .window("broken manufacturing file", always(),
                [&](QMainWindow* a_poWindow) { typeFileName(a_poWindow, oBrokenManufacturingFile.m_oPath); })
        .window("flash a third time",
                [](QMainWindow* a_poWindow) {
                    return CRoadUser::text(a_poWindow, "labelHeaderResult") == "Unknown header result." &&
                           CRoadUser::isEnabled(a_poWindow, "pushButtonFlash");
                },
                pressFlash)
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .window("after", always(), [&](QMainWindow* a_poWindow) {
            CRoadUser::current()->read(a_poWindow, "manufacturing.ports", "comboBoxPortSelection");
            CRoadUser::current()->read(a_poWindow, "manufacturing.progress", "ProgressBarDeviceList");
            CRoadUser::current()->note(QStringLiteral("frames %1").arg(oLine.linkFrames() - uFramesBefore));
            a_poWindow->close();
        });
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(roRun.reading("broken.file").m_oText, "Checksum is not valid.");
    EXPECT_EQ(boxTitlesAndTexts(roRun),
              (QStringList{"Error: Flash file not valid!",
                           "Error: You don't have the required access level to flash this file!",
                           "Error: Flash file not valid!"}));
    for (const CDialogRecord& roBox : roRun.boxes()) {
        EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Critical));
        EXPECT_EQ(roBox.m_oButtons, QStringList{"OK"});
    }
    // No new search started, and the device heard nothing of a flash.
    EXPECT_TRUE(roRun.reading("broken.ports").m_bEnabled);
    EXPECT_TRUE(roRun.reading("manufacturing.ports").m_bEnabled);
    EXPECT_TRUE(roRun.reading("manufacturing.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("frames 0")) << describe(roRun);
    EXPECT_FALSE(oLine.relay().commandWritten());
}

// A listed, matching, running device that belongs to no family group with
// access rules (an IGX8 on a serial port, USB address 0): the serial handler
// tells the user and gives 3, and the window adds nothing.
TEST_F(FlashRoad, NoFamilyGroupEndsInTheHandlersBox)
{
    SFileOptions oIgx8;
    oIgx8.m_oDevice = CDeviceID(1, 1, 1);
    oIgx8.m_ui32FlashStart = 0x00020000;
    const SFlashFile oFile = makeFile("igx8.fwf", oIgx8);
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oDevice = CDeviceID(1, 1, 1);
    oDevice.m_ui32ExtendedId = 0;
    oDevice.m_oFile = oFile.m_oBytes;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(notice(QMessageBox::Yes)).modal({CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, PORT);
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(roRun.reading("before.result").m_oText, "Compatible QUILMORAN IGX 850 found.");
    EXPECT_EQ(boxTitlesAndTexts(roRun),
              (QStringList{"Notice: " + NOTICE_TEXT, "Error: No access rules are known for QUILMORAN IGX 850: it "
                                                     "cannot be switched to its bootloader."}));
    EXPECT_FALSE(oLine.relay().commandWritten());
    EXPECT_TRUE(oLine.session().m_oToolHeader.empty());
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_TRUE(roRun.m_oNotes.contains("after focus pushButtonFlash")) << describe(roRun);
}

// Road 8: simulator faults make a step give 1, and the window shows its own
// box, then the end steps. Over USB (the DFU port chosen in the port box) a
// refused session and a refused unlock; over the serial ports (chosen next)
// a boot program whose header is short and one that never answers the
// transfer information, with the handler's short give-up of the tests (a
// short header is given up only after 200 s otherwise).
TEST_F(FlashRoad, WindowBoxesForResultOne)
{
    NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(20);
    SFileOptions oInstalled;
    oInstalled.m_oSoftware = INSTALLED;
    const SFlashFile oOld = makeFile("installed.fwf", oInstalled);
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    NDfuSim::CDfuSimDevice& roSim = roDfu.sim();
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_oFlash.m_bSilentTransferInfo = true;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());
    SSerialDeviceOptions oShortHeader;
    oShortHeader.m_oFile = oFile.m_oBytes;
    oShortHeader.m_uHeaderLength = 20;
    CSerialLine& oShortLine = addSerialLine(11, PORT_2, oShortHeader);
    ASSERT_TRUE(oShortLine.isValid());

    CRoadUser oUser;
    oUser.window("timings", searchShows("DFU_12"), setTimingsTo1000)
        .window("choose DFU_12", searchShows("DFU_12"), [](QMainWindow* a_poWindow) { choosePort(a_poWindow, "DFU_12"); })
        .window("session refused",
                [](QMainWindow* a_poWindow) {
                    return searchShows("DFU_12")(a_poWindow) && !CRoadUser::text(a_poWindow, "labelDeviceList").contains(PORT);
                },
                [&](QMainWindow* a_poWindow) {
                    roSim.configure([](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_strSessionKey = "OTHER--KEY"; });
                    pressFlash(a_poWindow);
                })
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .modal({CRoadUser::readWindow("open.status", "StatusCodeDfuDevice"), CDialogDriver::click(QMessageBox::Ok)})
        .window("unlock refused", searchShows("DFU_12"),
                [&](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "open.after", "StatusCodeDfuDevice");
                    roSim.configure(
                        [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_strSessionKey = NDfuSim::SIM_SESSION_KEY; });
                    roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_UNLOCK_DOWNLOAD, NDfuSim::E_FAULT_STALL));
                    pressFlash(a_poWindow);
                })
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .window("choose the short header's port", searchShows("DFU_12"),
                [](QMainWindow* a_poWindow) { choosePort(a_poWindow, PORT_2); })
        .window("short header",
                [](QMainWindow* a_poWindow) {
                    return searchShows(PORT_2)(a_poWindow) && !CRoadUser::text(a_poWindow, "labelDeviceList").contains("DFU_12");
                },
                pressFlash)
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        // The short header's boot program has ended, so the search finds
        // nothing there.
        .window("choose the serial port", searchShows("found"), [](QMainWindow* a_poWindow) { choosePort(a_poWindow, PORT); })
        .window("no transfer information", searchShows(PORT), pressFlash)
        .modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Yes)})
        .modal({CDialogDriver::click(QMessageBox::Ok)});
    // The boot program, silent since the transfer information, is not
    // found again.
    closeWhenListed(oUser, "No powered QUILMORAN device found.");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_EQ(boxTitlesAndTexts(roRun),
              (QStringList{"Notice: " + NOTICE_TEXT,
                           "Error: Activating Download session failed! Probably, device is in wrong state.",
                           "Error: Could not open port.", "Notice: " + NOTICE_TEXT,
                           "Error: Could not exchange header information.", "Notice: " + NOTICE_TEXT,
                           "Error: Could not exchange header information.", "Notice: " + NOTICE_TEXT,
                           ": QUILMORAN IGX 4 has been selected.", "Error: Could not exchange transfer information."}));
    EXPECT_TRUE(roRun.reading("open.status").m_bVisible);
    EXPECT_FALSE(roRun.reading("open.after").m_bVisible);
    EXPECT_FALSE(roRun.reading("after.status").m_bVisible);
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
    EXPECT_EQ(roSim.eraseCount(), 0u);
    EXPECT_EQ(roDfu.flash(oOld.m_oBytes.size()), oOld.m_oBytes);
    EXPECT_TRUE(oLine.flash().m_oMemory.empty());
    EXPECT_TRUE(oShortLine.session().m_oToolHeader.empty());
    EXPECT_TRUE(oShortLine.flash().m_oMemory.empty());
}

// Road 5: a device of another model is listed grey; the serial handler has
// the user restart it by hand, and the restarted boot program's header is
// refused.
TEST_F(FlashRoad, WrongDevice)
{
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    SSerialDeviceOptions oDevice;
    oDevice.m_oDevice = CDeviceID(1, 7, 1); // an IGX3
    oDevice.m_ui32ExtendedId = 0;
    oDevice.m_oFile = oFile.m_oBytes;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    pressFlashWhenListed(oUser, PORT);
    oUser.modal(notice(QMessageBox::Yes))
        .modal({CDialogDriver::click(QMessageBox::Ok)})
        .progressWhen(CDialogDriver::labelContains("Please, restart"), {[&](QWidget*) { oLine.restartByHand(); }})
        .modal({CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, "found");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    EXPECT_TRUE(roRun.reading("before.devices").m_oText.contains("<font color='Grey'>" + PORT + ": QUILMORAN IGX 3"))
        << roRun.reading("before.devices").m_oText.toStdString();
    const QList<CDialogRecord> oBoxes = roRun.boxes();
    ASSERT_EQ(oBoxes.size(), 3) << describe(roRun);
    EXPECT_EQ(oBoxes[1].m_oTitle, "Request");
    EXPECT_EQ(oBoxes[1].m_oText, "Please, click OK when all possibly active IGXT connections have been released and "
                                 "the QUILMORAN IGX 4 has been stopped (it's power supply has been switched off)");
    EXPECT_EQ(oBoxes[2].m_oTitle, "Error");
    EXPECT_TRUE(oBoxes[2].m_oText.startsWith("Wrong device!\n")) << oBoxes[2].m_oText.toStdString();
    EXPECT_FALSE(oLine.relay().commandWritten());
    EXPECT_TRUE(oLine.session().m_bAnswered);
    EXPECT_TRUE(oLine.flash().m_oMemory.empty());
    EXPECT_TRUE(roRun.reading("after.progress").m_bEnabled);
}

// Road 3, first case: an IGX1 file and no port at all. The file's device
// chooses the USB handler, which asks for the device; the DFU device
// plugged in then is found and flashed.
TEST_F(FlashRoad, HandlerChoiceForAnIgx1WithoutPort)
{
    SFileOptions oIgx1;
    oIgx1.m_oDevice = CDeviceID(1, 13, 4);
    oIgx1.m_ui32FlashStart = 0x08004000;
    const SFlashFile oFile = makeFile("igx1.fwf", oIgx1);
    oIgx1.m_oSoftware = INSTALLED;
    oIgx1.m_ui32Seed = 5;
    const SFlashFile oOld = makeFile("installed.fwf", oIgx1);
    storeFlashFile(oFile.m_oPath);

    CDfuUnit* poDfu = nullptr;
    CRoadUser oUser;
    const auto noPort = [](QMainWindow* a_poWindow) {
        return CRoadUser::text(a_poWindow, "labelDeviceList") == "No port available." &&
               CRoadUser::isEnabled(a_poWindow, "pushButtonFlash");
    };
    oUser.window("timings", noPort, setTimingsTo1000)
        .window("flash", noPort, pressFlash)
        .modal(notice(QMessageBox::Yes))
        .modal({CRoadUser::readWindow("request.status", "StatusCodeDfuDevice"), CDialogDriver::click(QMessageBox::Ok)})
        .progressWhen(CDialogDriver::TCondition(),
                      {[&](QWidget*) {
                          poDfu = &addDfu(NDfuSim::E_MODE_BOOT, 20, oOld, [](NDfuSim::CDfuSimConfig& a_roConfig) {
                              a_roConfig.m_oFlashRegions = {{0x08004000, 448, 1024}};
                              a_roConfig.m_ui32FirmwareHeaderAddress = 0x08004000;
                          });
                      }})
        .modal({CDialogDriver::click(QMessageBox::Yes)})
        .modal({CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, "");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    const QList<CDialogRecord> oBoxes = roRun.boxes();
    ASSERT_EQ(oBoxes.size(), 4) << describe(roRun);
    EXPECT_EQ(oBoxes[1].m_oTitle, "Request");
    EXPECT_EQ(oBoxes[1].m_oText, "Please, click OK if only one ZOV device is connected via USB and you are ready to "
                                 "restart it (it's power supply has been switched off and on)");
    EXPECT_EQ(roRun.reading("request.status").m_oText, "Status Code: 0");
    EXPECT_TRUE(roRun.reading("request.status").m_bVisible);
    EXPECT_EQ(oBoxes[3].m_oInformativeText, SUCCESS_TEXT);
    ASSERT_NE(poDfu, nullptr);
    EXPECT_EQ(poDfu->flash(oFile.m_oBytes.size()), oFile.m_oBytes);
    EXPECT_FALSE(roRun.reading("after.status").m_bVisible);
}

// Road 3, second case: two matching devices, the serial one listed first
// with USB address 0: the serial handler is chosen though the second entry
// has an address. The user cancels the handler's device choice.
TEST_F(FlashRoad, HandlerChoiceTakesOnlyTheFirstMatch)
{
    SFileOptions oInstalled;
    oInstalled.m_oSoftware = INSTALLED;
    const SFlashFile oOld = makeFile("installed.fwf", oInstalled);
    const SFlashFile oFile = makeFile("igx4.fwf");
    storeFlashFile(oFile.m_oPath);
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    const auto bothListed = [](QMainWindow* a_poWindow) {
        return searchShows(PORT)(a_poWindow) && CRoadUser::text(a_poWindow, "labelDeviceList").contains("DFU_12");
    };
    oUser.window("timings", bothListed, setTimingsTo1000)
        .window("flash", bothListed, pressFlash)
        .modal(notice(QMessageBox::Yes))
        .modal({CRoadUser::readWindow("choice.status", "StatusCodeDfuDevice"), CDialogDriver::reject()})
        .modal({CDialogDriver::click(QMessageBox::Ok)});
    closeWhenListed(oUser, "DFU_12");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);

    ASSERT_GE(roRun.m_oDialogs.size(), 3);
    EXPECT_EQ(dialogClasses(roRun), (QStringList{"QMessageBox", "QInputDialog", "QMessageBox"}));
    EXPECT_EQ(roRun.boxes().last().m_oText, "Error selecting device.");
    // Only the USB handler shows the status label.
    EXPECT_FALSE(roRun.reading("choice.status").m_bVisible);
    EXPECT_FALSE(oLine.relay().commandWritten());
    EXPECT_FALSE(roDfu.sim().sessionOpen());
}

// Road 7: the device goes away halfway through the transfer. Over USB (the
// DFU port chosen) it is unplugged; over the serial port the boot program
// falls silent. The handler tells the user each time, and the search after
// each lists the device no more.
TEST_F(FlashRoad, DeviceGoneMidFlash)
{
    NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(20);
    SFileOptions oInstalled;
    oInstalled.m_oSoftware = INSTALLED;
    const SFlashFile oOld = makeFile("installed.fwf", oInstalled);
    SFileOptions oLarge;
    oLarge.m_ui32ImageSize = 80000;
    const SFlashFile oFile = makeFile("igx4.fwf", oLarge);
    storeFlashFile(oFile.m_oPath);
    CDfuUnit& roDfu = addDfu(NDfuSim::E_MODE_BOOT, 12, oOld);
    SSerialDeviceOptions oDevice;
    oDevice.m_oFile = oFile.m_oBytes;
    oDevice.m_oFlash.m_iSilentAfterPacket = 5;
    CSerialLine& oLine = addSerialLine(10, PORT, oDevice);
    ASSERT_TRUE(oLine.isValid());

    CRoadUser oUser;
    oUser.window("timings", searchShows("DFU_12"), setTimingsTo1000)
        .window("choose DFU_12", searchShows("DFU_12"), [](QMainWindow* a_poWindow) { choosePort(a_poWindow, "DFU_12"); })
        .window("usb flash",
                [](QMainWindow* a_poWindow) {
                    return searchShows("DFU_12")(a_poWindow) &&
                           !CRoadUser::text(a_poWindow, "labelDeviceList").contains(PORT);
                },
                pressFlash)
        .modalWhen(titled("Notice"), {CDialogDriver::click(QMessageBox::Yes)})
        .modalWhen(asksYesOrNo(), {CDialogDriver::click(QMessageBox::Yes)})
        // Halfway through the blocks (the register requests have block
        // numbers too, but only a few).
        .progressWhen([&](QWidget*) { return downloadBlocks(roDfu.sim()) > 45; },
                      {[&](QWidget*) {
                          roDfu.sim().unplug();
                          bed().unplugDevice(roDfu.bedId());
                      }})
        // The unplugged device's port is gone, so the box is back at "auto
        // detect", which lists the serial device alone.
        .window("serial flash",
                [](QMainWindow* a_poWindow) {
                    return searchShows(PORT)(a_poWindow) &&
                           !CRoadUser::text(a_poWindow, "labelDeviceList").contains("DFU_12");
                },
                [](QMainWindow* a_poWindow) {
                    CRoadUser::current()->read(a_poWindow, "usb.after", "labelDeviceList");
                    pressFlash(a_poWindow);
                })
        .modalWhen(titled("Notice"), {CDialogDriver::click(QMessageBox::Yes)})
        .modalWhen(asksYesOrNo(), {CDialogDriver::click(QMessageBox::Yes)})
        .answerErrorBoxesWithOk();
    closeWhenListed(oUser, "No");
    EXPECT_EQ(runProgram(oUser), 0);
    const SRunRecord& roRun = oUser.record();
    EXPECT_TRUE(roRun.m_bAllStepsTaken) << describe(roRun);
    EXPECT_FALSE(roRun.reading("usb.after").m_oText.contains("DFU_12"));
    EXPECT_TRUE(roRun.reading("after.devices").m_oText.contains("No powered QUILMORAN device found."));
    const QStringList oBoxes = boxTitlesAndTexts(roRun);
    EXPECT_TRUE(oBoxes.contains("Error: Could not flash device, because an error occured")) << describe(roRun);
    bool bTimeout = false;
    for (const CDialogRecord& roBox : roRun.boxes()) {
        if (roBox.m_oTitle == "Timeout" &&
            roBox.m_oText.startsWith("Could not flash device, because a timeout occured after ") &&
            roBox.m_oText.endsWith("% completion"))
            bTimeout = true;
    }
    EXPECT_TRUE(bTimeout) << describe(roRun);
    for (const CDialogRecord& roBox : roRun.boxes())
        EXPECT_NE(roBox.m_oInformativeText, SUCCESS_TEXT);
    EXPECT_FALSE(oLine.flash().m_bDone);
}

} // namespace NFlashRoadTest
