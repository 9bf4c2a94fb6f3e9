// Road A: a device reached directly on USB, on the "DFU_n" pseudo port that
// the connection thread listed, or on "DFU_SCAN" after the user restarted
// it. Whole jobs through the real libusb, the simulated device's restarts
// included.

#include "dfu_job_fixture.h"

#include "common/libusb_fab_set.h"
#include "firmware/magic_numbers.h"
#include "usb/dfu/find_dfu_devices.h"
#include "usb/libusb/libusb_host.h"
#include "usb/usb_filter.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace NDfuJobTest;

namespace
{

// The handler puts this sentence in the informative text of a box whose title and text stay empty,
// so tests look for it through boxInformativeTexts() or the record, not through boxTexts().
const QString SUCCESS_TEXT =
    QStringLiteral("Device has been successfully flashed. Please, check all configuration data.");
// The last box of a failed flash. It follows the box that names the cause, and unlike the success
// sentence it is the box's main text.
const QString CLOSING_TEXT = QStringLiteral("Could not flash device, because an error occured");

// Works on its own copy of the log, so the caller's stays whole. rfind with position 0 can match
// only at the start of a line: the prefix "block " drops "block 2 [1024]" but would keep a line
// that merely contained the word further on.
std::vector<std::string> without(std::vector<std::string> a_oLog, const std::string& a_roPrefix)
{
    a_oLog.erase(std::remove_if(a_oLog.begin(), a_oLog.end(),
                                [&](const std::string& a_roLine) { return a_roLine.rfind(a_roPrefix, 0) == 0; }),
                 a_oLog.end());
    return a_oLog;
}

class RoadA : public CDfuJobTest
{
};

TEST_F(RoadA, WholeJobOnTheListedPseudoPortFlashesTheFileAndTheDeviceStartsItsFirmware)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, 5);
    const TDeviceList oDevices = listDevices();
    ASSERT_EQ(oDevices.size(), 1);
    EXPECT_EQ(oDevices.front().m_oPort, QStringLiteral("DFU_5"));
    EXPECT_EQ(oDevices.front().m_ui8UsbDeviceAddress, 5);
    // The listing has already talked to the device. Its requests are dropped here so that the log
    // compared below begins with the handler's own first read of register 1.
    roSim.clearRequests();

    // 48 header bytes and 270 KiB: 271 blocks of 1024 bytes.
    const CFlashFile oFile = makeFlashFile(270 * 1024, 7);
    // The script has to stand before runJob, since the boxes are modal and block the call until
    // they are answered. Yes answers the question that exchangeHeader asks, Ok closes the success
    // box.
    driver().thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok);
    const CJobResult oResult = runJob(oDevices, oFile);

    EXPECT_EQ(oResult.m_iConnect, 0);
    EXPECT_EQ(oResult.m_ui32Magic, NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oResult.m_iHeader, 0);
    EXPECT_EQ(oResult.m_iTransfer, 0);
    EXPECT_EQ(oResult.m_iSent, 1);

    // Session, upgrader type, header, unlock before the question, then the
    // erase and the download at the flash start.
    const std::vector<std::string> oLog = without(operationLog(roSim), "block ");
    const std::vector<std::string> oExpectedStart = {"read 1", "write 1 [10]", "read 1", "read 9",
                                                     "read 6", "write 3 [48]", "erase",  "address 0x00030000"};
    // Stops the test before the iterator arithmetic of the next line could run past the end of a
    // short log. The comparison covers just the first eight operations; what follows the address
    // command is left open, apart from the block numbers checked below.
    ASSERT_GE(oLog.size(), oExpectedStart.size());
    EXPECT_EQ(std::vector<std::string>(oLog.begin(), oLog.begin() + oExpectedStart.size()), oExpectedStart);

    // 48 + 276480 bytes make 270 full blocks and one of 48 bytes, and the closing block brings the
    // count to 272, numbered 2 to 273. DfuSe places block n at the address pointer plus (n - 2)
    // times the block size, so block 2 lands exactly on the flash start.
    std::vector<std::uint16_t> oExpectedBlocks(272);
    std::iota(oExpectedBlocks.begin(), oExpectedBlocks.end(), 2);
    EXPECT_EQ(blockNumbers(roSim), oExpectedBlocks);
    // The header is flashed too: m_oBytes starts with its 48 bytes, so they are expected at
    // FLASH_START with the image directly behind them.
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);

    // The reset brings the boot program back elsewhere, which starts the new
    // firmware; that is not found in DFU mode again.
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
    EXPECT_EQ(roSim.events(), (std::vector<std::string>{"connect boot 5", "reset 5", "disconnect 5", "connect boot 6",
                                                        "disconnect 6", "connect firmware 7"}));

    // An assertion rather than an expectation, because the two at() calls below need both records
    // to exist.
    ASSERT_EQ(driver().records(QStringLiteral("QMessageBox")).size(), 2);
    const NTestSupport::CDialogRecord oQuestion = driver().records(QStringLiteral("QMessageBox")).at(0);
    EXPECT_EQ(oQuestion.m_oText, QStringLiteral("%1 has been selected.").arg(DEVICE_NAME));
    const NTestSupport::CDialogRecord oSuccess = driver().records(QStringLiteral("QMessageBox")).at(1);
    EXPECT_TRUE(oSuccess.m_oTitle.isEmpty());
    EXPECT_TRUE(oSuccess.m_oText.isEmpty());
    EXPECT_EQ(oSuccess.m_iIcon, int(QMessageBox::NoIcon));
    EXPECT_EQ(oSuccess.m_oInformativeText, SUCCESS_TEXT);
    EXPECT_EQ(oSuccess.m_oButtons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(window()->cursor().shape(), Qt::ArrowCursor);
}

// The boot program is still there after the reset and the start command
// (which it refuses): its verdict on the new firmware decides.
struct CVerdictCase
{
    // The verdict the simulated boot program is set up to report on the new firmware: 0 passes,
    // the other values used here fail.
    int m_iBootloaderStatus;
    // Same coding as CJobResult::m_iSent: 1 when sendData returned true, 0 when it returned false.
    int m_iSent;
    // The box expected right after the question when the check fails. It stays empty in the
    // passing case, whose branch does not read it.
    QString m_oFirstMessage;
};

class RoadAVerdict : public CDfuJobTest, public ::testing::WithParamInterface<CVerdictCase>
{
};

TEST_P(RoadAVerdict, BootProgramThatStaysReportsTheFirmwareCheck)
{
    const CVerdictCase& roCase = GetParam();
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, 5,
                                              [&](NDfuSim::CDfuSimConfig& a_roConfig)
                                              { a_roConfig.m_iBootloaderStatus = roCase.m_iBootloaderStatus; });
    // Stalling the command register each time makes the device refuse the start command, so it
    // stays in boot mode and can be asked for its verdict. Without the fault it would leave for
    // its firmware, as in the whole-job test above.
    roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_COMMAND, NDfuSim::E_FAULT_STALL).always());
    const TDeviceList oDevices = listDevices();
    ASSERT_EQ(oDevices.size(), 1);
    // 3048 bytes with the header, which is three blocks of 1024, 1024 and 1000 bytes: enough for a
    // real download while keeping the three cases short.
    const CFlashFile oFile = makeFlashFile(3000, 3);
    // Scripted for the longer course: the question, the cause and the closing box. When the check
    // passes, just two boxes come and the last click is not used.
    driver().thenClick(QMessageBox::Yes).thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    const CJobResult oResult = runJob(oDevices, oFile);

    EXPECT_EQ(oResult.m_iSent, roCase.m_iSent);
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_BOOT);
    // Holds for the failing cases as well: the verdict is asked for after the download, so a
    // failed check leaves the complete file in the flash.
    EXPECT_EQ(roSim.flash(FLASH_START, static_cast<std::uint32_t>(oFile.m_oBytes.size())), oFile.m_oBytes);
    const QStringList oTexts = boxTexts();
    if (roCase.m_iSent == 1)
    {
        EXPECT_EQ(boxInformativeTexts().last(), SUCCESS_TEXT);
        EXPECT_EQ(oTexts.size(), 2);
    }
    else
    {
        // mid(1) skips the question, the first box in each case. The exact list also pins the
        // order, cause before closing sentence, and that no further box follows.
        EXPECT_EQ(oTexts.mid(1), (QStringList{roCase.m_oFirstMessage, CLOSING_TEXT}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RoadAVerdict,
    ::testing::Values(CVerdictCase{0, 1, QString()},
                      CVerdictCase{2, 0, QStringLiteral("Firmware check failed.Firmware corrupted.")},
                      // Never known: given up after the 5 s deadline.
                      CVerdictCase{0xFFFF, 0, QStringLiteral("Firmware check failed.unknow error: 65535")}));

TEST_F(RoadA, ScanTakesTheDevicePluggedInDuringTheWaitAndNamesItsPort)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, 5);
    // The bed decides what libusb sees and the simulator keeps its own connection state, so both
    // are told of the unplugging, and both again when the device returns.
    ASSERT_TRUE(bed().unplugDevice(bedId()));
    roSim.unplug();

    // The user answers the request, then plugs the device in while the
    // search runs.
    int iPolls = 0;
    driver()
        .thenClick(QMessageBox::Ok)
        .then({[&](QWidget*)
               {
                   // The simulator goes first, since the bed is then handed the descriptors of the
                   // device in its new state. Address 9 instead of 5 shows that the port name
                   // comes from the device found, not from an earlier one.
                   roSim.plugIn(NDfuSim::E_MODE_BOOT, 9);
                   EXPECT_TRUE(bed().plugDevice(bedId(), 9, roSim.descriptors()));
               }},
              true, [&](QWidget*) { return ++iPolls > 10; });
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    // With both lists empty there is no listed device to open, so the handler asks for a restart
    // and then searches the bus by itself.
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList()), 0);
    EXPECT_EQ(roHandler.deviceInfoForTest().m_oPort, QStringLiteral("DFU_9"));
    EXPECT_EQ(roHandler.deviceInfoForTest().m_ui8UsbDeviceAddress, 9);
    // The scan writes the found address into the device's address register, just as the listing
    // does for a listed device.
    EXPECT_EQ(roSim.stamp(), std::vector<std::uint16_t>{9});
    EXPECT_EQ(roHandler.getBootloaderMagic(), NFirmware::MAGIC_QXBL);
    EXPECT_TRUE(roSim.sessionOpen());

    const QList<NTestSupport::CDialogRecord> oBoxes = driver().records(QStringLiteral("QMessageBox"));
    ASSERT_EQ(oBoxes.size(), 1);
    EXPECT_EQ(oBoxes.front().m_oTitle, QStringLiteral("Request"));
    EXPECT_EQ(oBoxes.front().m_iIcon, int(QMessageBox::Information));
    EXPECT_EQ(oBoxes.front().m_oButtons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(progressLabels(), QStringList{QStringLiteral("Connecting to %1").arg(DEVICE_NAME)});
}

TEST_F(RoadA, ScanWithTwoDevicesTakesTheFirstInListOrder)
{
    NDfuSim::CDfuSimDevice& roFirstPlugged = addDevice(NDfuSim::E_MODE_BOOT, 5);
    NDfuSim::CDfuSimDevice& roSecondPlugged = addDevice(NDfuSim::E_MODE_BOOT, 6);
    // The order the bus lists them in.
    std::uint8_t ui8First = 0;
    {
        // Declared first in this block and therefore destroyed last: the host made below works
        // with a bare pointer to it.
        std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> poFabSet = NTestSupport::makeLibUsbFabSet();
        std::list<qx_usb::dfu::DfuDevice> oFound;
        qx_usb::UsbFilter oFilter;
        ASSERT_EQ(oFilter.scan(new qx_usb::libusb::LibUsbHost(poFabSet.get()), 0x0407), 0);
        ASSERT_EQ(qx_usb::dfu::findDfuDevices(oFilter, oFound), 2);
        // Taken before the lists are cleared, because the entry goes with them. Clearing lets go
        // of the devices found here before the handler starts its own search.
        ui8First = oFound.front().device->getBusAddress();
        oFound.clear();
        oFilter.devicesFound.clear();
    }

    driver().thenClick(QMessageBox::Ok);
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList()), 0);
    EXPECT_EQ(roHandler.deviceInfoForTest().m_oPort, QStringLiteral("DFU_%1").arg(ui8First));
    // The test does not assume that bus order equals plugging order. If address 6 is listed first,
    // the handler must name its port DFU_6, stamp and open that device, and leave the one at 5
    // without stamp or session.
    NDfuSim::CDfuSimDevice& roTaken = ui8First == 5 ? roFirstPlugged : roSecondPlugged;
    NDfuSim::CDfuSimDevice& roLeft = ui8First == 5 ? roSecondPlugged : roFirstPlugged;
    EXPECT_EQ(roTaken.stamp(), std::vector<std::uint16_t>{ui8First});
    EXPECT_TRUE(roTaken.sessionOpen());
    EXPECT_TRUE(roLeft.stamp().empty());
    EXPECT_FALSE(roLeft.sessionOpen());
}

// The user gives the wait for the restarted device up: a cancel, not a
// port that failed, and no box of the handler's.
TEST_F(RoadA, ScanCanceledGivesTwoWithoutABox)
{
    // A device in run-time mode is no answer to the scan.
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_FIRMWARE, 5);
    int iPolls = 0;
    // The first click accepts the restart request; the progress dialog is then canceled at its
    // sixth check, once the search is under way.
    driver().thenClick(QMessageBox::Ok).thenCancelProgress([&](QWidget*) { return ++iPolls > 5; });
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList()), 2);
    EXPECT_EQ(roHandler.dfuDeviceForTest(), nullptr);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Please, click OK if only one ZOV device is connected via USB and "
                                                     "you are ready to restart it (it's power supply has been switched "
                                                     "off and on)")});
    EXPECT_EQ(progressLabels(), QStringList{QStringLiteral("Connecting to %1").arg(DEVICE_NAME)});
    // An empty log shows that the scan did not detach the running device to bring it into DFU
    // mode.
    EXPECT_TRUE(operationLog(roSim).empty());
    EXPECT_EQ(roSim.mode(), NDfuSim::E_MODE_FIRMWARE);
    EXPECT_EQ(window()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(RoadA, RequestAnsweredWithCancelGivesTwoWithoutTouchingUsb)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, 5);
    driver().thenClick(QMessageBox::Cancel);
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList()), 2);
    EXPECT_TRUE(roSim.requests().empty());
    EXPECT_TRUE(driver().progressRecords().isEmpty());
}

TEST_F(RoadA, PseudoPortOfAnAddressNoDeviceHasIsLookedForOnceAndGivesOne)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(NDfuSim::E_MODE_BOOT, 5);
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    // The entry is made by hand, without a listing, for an address the bed does not have. This is
    // the state after a listed device has gone away.
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList{dfuEntry(7)}), 1);
    // One read of the memory name means one search pass: unlike the scan, a listed port is not
    // waited for. The result is 1, a port that failed, and not the 2 of a cancel.
    EXPECT_EQ(scansOf(roSim), 1);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(roSim.sessionOpen());
}

TEST_F(RoadA, RefusedSessionGivesOneAfterItsBoxAndClosesTheDevice)
{
    NDfuSim::CDfuSimDevice& roSim = addDevice(
        NDfuSim::E_MODE_BOOT, 5, [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_strSessionKey = "OTHER--KEY"; });
    driver().thenClick(QMessageBox::Ok);
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    EXPECT_EQ(roHandler.connectBootloader(window(), DEVICE_NAME, TPortList(), TDeviceList{dfuEntry(5)}), 1);
    EXPECT_EQ(boxTexts(),
              QStringList{QStringLiteral("Activating Download session failed! Probably, device is in wrong state.")});
    EXPECT_EQ(driver().records(QStringLiteral("QMessageBox")).front().m_oTitle, QStringLiteral("Error"));
    EXPECT_EQ(driver().records(QStringLiteral("QMessageBox")).front().m_iIcon, int(QMessageBox::Critical));
    // The upgrader type is read all the same.
    EXPECT_EQ(roHandler.getBootloaderMagic(), NFirmware::MAGIC_QXBL);
    EXPECT_FALSE(roSim.sessionOpen());
    // No driver name on interface 0 means that the claim on it was released, although connecting
    // failed halfway.
    EXPECT_EQ(bed().kernelDriver(bedId(), 0), "");
}

TEST_F(RoadA, UnknownUpgraderTypeGivesOneAndKeepsTheTypeAsMagic)
{
    NDfuSim::CDfuSimDevice& roSim =
        addDevice(NDfuSim::E_MODE_BOOT, 5,
                  [](NDfuSim::CDfuSimConfig& a_roConfig) { a_roConfig.m_ui32UpgraderType = NFirmware::MAGIC_BLUP; });
    driver().thenClick(QMessageBox::Ok);
    // Made before runJob, which then uses this handler instead of creating one. The reference
    // therefore stays valid for the magic number read after the job.
    NDownloadHandler::CDownloadHandlerDfu& roHandler = newHandler();
    const CJobResult oResult = runJob(TDeviceList{dfuEntry(5)}, makeFlashFile(100, 2));
    EXPECT_EQ(oResult.m_iConnect, 1);
    EXPECT_EQ(oResult.m_ui32Magic, NFirmware::MAGIC_BLUP);
    EXPECT_EQ(roHandler.getBootloaderMagic(), NFirmware::MAGIC_BLUP);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Bootloader supports unknown upgrader type!\nProbably, PEXO "
                                                     "version is too old!")});
    EXPECT_EQ(bed().kernelDriver(bedId(), 0), "");
    // Reading the upgrader type is the last thing the device saw: no header was written and
    // nothing was erased.
    EXPECT_EQ(operationLog(roSim).back(), "read 9");
}

} // namespace
