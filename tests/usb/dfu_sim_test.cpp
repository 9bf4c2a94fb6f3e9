// The failure rules of the DFU device object against the simulated boot
// program and its injected faults.

#include "dfu_sim_fixture.h"

#include "firmware/magic_numbers.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/progress_callback.h"
#include "usb/dfu_cic/bootloader_status.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/usb_error.h"
#include "utilities/crc32.h"
#include "utilities/os_wrapper.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace dfutest;
using qx_usb::dfu::DfuDevice;
using qx_usb::dfu_cic::BootloaderStatus;
using NDfuSim::CFault;

namespace
{

constexpr uint32_t FlashStart = 0x00030000;

// Counts the calls and ignores the values, enough to tell whether an erase reported anything.
class NoProgress : public qx_usb::dfu::ProgressCallBackIf
{
public:
    void onProgress(int) override
    {
        ++calls;
    }
    int calls = 0;
};

// A firmware file the simulated boot program accepts as intact.
std::vector<uint8_t> firmwareFile(NFirmware::CHeader& a_header)
{
    // Gives 1548 bytes in all: the 48-byte header record and 1500 image bytes, whose checksum the
    // header carries. The header is also handed back through a_header for the unlock.
    std::vector<uint8_t> image(1500, 0x5A);
    a_header = NFirmware::CHeader(NFirmware::MAGIC_QXFW, FlashStart, 0, 48, static_cast<quint32>(image.size()),
                                  NCRC::CCRC32::instance().calc(image.data(), static_cast<quint32>(image.size())));
    std::vector<uint8_t> file(48, 0);
    a_header.serialize(file.data(), 48);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

class SimRules : public SimDfuFixture
{
protected:
    // A device with its session open and the download unlocked.
    DfuDevice unlocked()
    {
        // The session is opened before the unlock. A failed step is only recorded, because a
        // method that returns a device cannot use ASSERT.
        DfuDevice device = findOne();
        EXPECT_EQ(device.openSession(), 0);
        NFirmware::CHeader header;
        firmwareFile(header);
        EXPECT_EQ(device.unlockDownload(header), 0);
        return device;
    }
};

} // namespace

TEST_F(SimRules, RefusedSessionKey)
{
    // Only the simulator's key changes. The host still sends the default one, so the session has
    // to be refused.
    sim.configure([](NDfuSim::CDfuSimConfig& a_config) { a_config.m_strSessionKey = "OTHER-KEY!"; });
    DfuDevice device = findOne();
    EXPECT_EQ(device.openSession(), -1);
    EXPECT_FALSE(sim.sessionOpen());
}

TEST_F(SimRules, SessionKeySetting)
{
    sim.configure([](NDfuSim::CDfuSimConfig& a_config) { a_config.m_strSessionKey = "OTHER-KEY!"; });
    QSettings settings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    settings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()), QStringLiteral("OTHER-KEY!"));
    // Writes the value out so that the settings object used by openSession can see it.
    settings.sync();
    DfuDevice device = findOne();
    EXPECT_EQ(device.openSession(), 0);
    EXPECT_TRUE(sim.sessionOpen());
    // A key left behind would be sent in later tests too, where the simulator expects the default.
    // The checks above are EXPECT, so this line is reached even when one fails.
    settings.remove(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()));
    settings.sync();
}

TEST_F(SimRules, UnlockRefusedByTheBootProgram)
{
    sim.configure([](NDfuSim::CDfuSimConfig& a_config) {
        // Turns down any header, so the refusal does not depend on the file's contents.
        a_config.m_oUnlockCheck = [](const NFirmware::CHeader&) { return false; };
    });
    DfuDevice device = findOne();
    ASSERT_EQ(device.openSession(), 0);
    NFirmware::CHeader header;
    firmwareFile(header);
    EXPECT_NE(device.unlockDownload(header), 0);
    EXPECT_FALSE(sim.downloadUnlocked());

    // Without the unlock the boot program erases nothing.
    NoProgress progress;
    EXPECT_EQ(device.erase(&progress), -1);
    EXPECT_EQ(sim.eraseCount(), 0u);
}

TEST_F(SimRules, StalledEraseCommandIsAFailedErase)
{
    DfuDevice device = unlocked();
    // 0x41 is the DfuSe erase command. The stall hits the request itself, so erase has to give up
    // before its first progress call.
    sim.addFault(CFault::onCommand(0x41, NDfuSim::E_FAULT_STALL));
    NoProgress progress;
    EXPECT_EQ(device.erase(&progress), -1);
    EXPECT_EQ(progress.calls, 0);
    EXPECT_EQ(sim.eraseCount(), 0u);
}

TEST_F(SimRules, EraseThatFailsOnTheDeviceLeavesAnErrorToClear)
{
    DfuDevice device = unlocked();
    // Unlike a stall, this fault makes the erase operation itself fail.
    sim.addFault(CFault::onCommand(0x41, NDfuSim::E_FAULT_FAIL_OPERATION).status(0x04));
    NoProgress progress;
    EXPECT_EQ(device.erase(&progress), -1);
    // The state after the failure may or may not be dfuERROR, so the error is cleared only if
    // present. In both cases the device has to end up idle and usable.
    if (device.status.bState == qx_usb::dfu::dfuERROR)
    {
        EXPECT_EQ(device.clearErrorState(), 0);
    }
    EXPECT_EQ(device.getFirmwareStatus(), 0);
    EXPECT_EQ(device.status.bState, qx_usb::dfu::dfuIDLE);
}

TEST_F(SimRules, StalledBlockIsANegativeResult)
{
    DfuDevice device = unlocked();
    NoProgress progress;
    ASSERT_EQ(device.erase(&progress), 0);
    ASSERT_EQ(device.setDownloadAddress(FlashStart), 0);
    CFault fault = CFault::on(1, NDfuSim::E_FAULT_STALL);
    // Block numbers start at 2 in the request, so value 3 hits index 1, and index 0 still goes
    // through.
    fault.m_iValue = 3;
    sim.addFault(fault);
    const std::vector<uint8_t> block(1024, 0x11);
    // Success is 6 here and not the 1024 bytes sent, so callers should test for a negative result
    // instead of comparing with the length.
    EXPECT_EQ(device.downloadBlock(block.data(), 1024, 0), 6);
    EXPECT_EQ(device.downloadBlock(block.data(), 1024, 1), qx_usb::UsbErrorPipe);
}

TEST_F(SimRules, ShortHeaderReplyKeepsTheHeader)
{
    DfuDevice device = findOne();
    // Recognizable values, so that a partial overwrite by the failed read would show.
    const NFirmware::CHeader before(NFirmware::MAGIC_QXBL, 1, 2, 3);
    device.firmwareHeader = before;
    // Twenty bytes are fewer than the 48 of a header record.
    sim.addFault(CFault::onRegister(6, NDfuSim::E_FAULT_SHORT_REPLY).length(20));
    EXPECT_LT(device.readFirmwareHeader(), 0);
    EXPECT_TRUE(device.firmwareHeader == before);

    // The same read without the fault gives the flash's header record.
    EXPECT_EQ(device.readFirmwareHeader(), 0);
    // No firmware is installed, and erased flash reads as FF bytes.
    EXPECT_EQ(device.firmwareHeader.getMagicNumber(), 0xFFFFFFFFu);
}

TEST_F(SimRules, ResetToFirmwareWhileTheFirmwareSettingIsActive)
{
    NFirmware::CHeader header;
    const std::vector<uint8_t> file = firmwareFile(header);
    // The boot program needs intact firmware in flash to have something to start.
    ASSERT_TRUE(sim.installFlash(FlashStart, file));
    DfuDevice device = findOne();
    ASSERT_EQ(device.openSession(), 0);
    ASSERT_EQ(device.getFirmwareStatus(), 0);
    // The point of the test: alternate setting 0, the firmware memory, is the claimed one when the
    // reset is requested.
    ASSERT_EQ(device.claimedUnit, 0);

    device.resetToFirmware();
    bridge.sync();
    EXPECT_EQ(sim.mode(), NDfuSim::E_MODE_FIRMWARE);
    // The command went to the register, not into the firmware memory.
    EXPECT_EQ(sim.flash(FlashStart, static_cast<uint32_t>(file.size())), file);
}

TEST_F(SimRules, DetachRunningFirmwareAndFindItByItsStamp)
{
    // A device may restart before it answers the detach request, which the host then sees as a
    // stall. detach() has to return 0 both ways.
    for (const bool stalls : {false, true})
    {
        sim.configure([stalls](NDfuSim::CDfuSimConfig& a_config) { a_config.m_bDetachStalls = stalls; });
        sim.unplug();
        // Plugs in under address 9, the number that serves as the stamp below.
        sim.plugIn(NDfuSim::E_MODE_FIRMWARE, 9);
        DfuDevice running = findOne();
        ASSERT_EQ(running.getInterfaceProtocol(), 1);
        EXPECT_EQ(running.writeDeviceAddressDescriptor(), 4);
        EXPECT_EQ(running.readDeviceAddressDescriptor(), 9);
        EXPECT_EQ(running.detach(), 0) << stalls;
        running.close();

        bridge.sync();
        ASSERT_EQ(sim.mode(), NDfuSim::E_MODE_BOOT);
        DfuDevice boot = findOne();
        EXPECT_EQ(boot.getInterfaceProtocol(), 2);
        EXPECT_NE(boot.device->getBusAddress(), 9);
        // The bus address is new after the restart, while the stamp written by the firmware still
        // reads 9. That is how the device is recognized.
        EXPECT_EQ(boot.getDeviceAddress(), 9);
    }
}

TEST_F(SimRules, BootloaderStatusIsUnknownWhileTheBootProgramChecks)
{
    // The check has to last long enough for the first status read to fall inside it. The device is
    // plugged in again so that it starts with this setting.
    sim.configure([](NDfuSim::CDfuSimConfig& a_config) { a_config.m_ui32FirmwareCheckMs = 60; });
    sim.unplug();
    sim.plugIn(NDfuSim::E_MODE_BOOT, 4);
    DfuDevice device = findOne();
    ASSERT_EQ(device.openSession(), 0);
    ASSERT_EQ(device.readBootloaderStatus(), 0);
    EXPECT_EQ(device.getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::Unknown));
    // At most 50 waits of 10 ms, about 500 ms, against a check of 60 ms.
    for (int poll = 0; poll < 50 && device.getBootloaderStatus() == static_cast<uint16_t>(BootloaderStatus::Unknown);
         ++poll)
    {
        NUtilities::sleep(10);
        device.readBootloaderStatus();
    }
    // The flash is erased: no intact firmware.
    EXPECT_EQ(device.getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::FirmwareCorrupted));
}

TEST_F(SimRules, GoneDevice)
{
    DfuDevice device = findOne();
    // Shows that the device answered before it was unplugged, so the errors below come from its
    // absence.
    ASSERT_EQ(device.getCicStatus(), 6);
    sim.unplug();
    EXPECT_EQ(device.getCicStatus(), qx_usb::UsbErrorNoDevice);
    EXPECT_LT(device.readFirmwareHeader(), 0);
    EXPECT_LT(device.openSession(), 0);
    EXPECT_LT(device.getDeviceAddress(), 0);
    EXPECT_LT(device.getFirmwareStatus(), 0);
    // Brings the fake bus up to date with the unplugged simulator before the new scan.
    bridge.sync();
    EXPECT_TRUE(find().empty());
}
