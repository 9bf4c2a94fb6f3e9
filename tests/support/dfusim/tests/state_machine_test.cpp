// The DFU 1.1 / DfuSe state machine of the boot program, driven by raw
// request sequences.

#include "dfusim/sim_device.h"
#include "raw_host.h"
#include "test_image.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <functional>
#include <string>
#include <vector>

using namespace NDfuSim;
using NDfuSimTest::CManualClock;
using NDfuSimTest::CRawHost;
using NDfuSimTest::CStatus;
using NDfuSimTest::FLASH_START;
using NDfuSimTest::NO_SLEEP;

namespace
{

// Sends raw DFU requests to a simulated boot program and checks the state, status and flash
// contents after them. A DNLOAD only hands over data: the first GETSTATUS starts the work and
// reports busy with a poll time-out, and a later one, once the clock has moved far enough,
// performs it and reports the outcome. Flash is reached through alternate setting 0 and the
// registers through 1; cic() and firmware() switch the one shared host between them. Erasing or
// writing flash needs openAndUnlock() first. Tests with their own configuration call build()
// again, which replaces device and host.
class DfuSimStateMachine : public ::testing::Test
{
protected:
    void SetUp() override { build(CDfuSimConfig()); }

    void build(CDfuSimConfig a_oConfig)
    {
        // The argument is a copy, so the clock is installed in that copy and a test can change its
        // own configuration and build again from it.
        m_oClock.install(a_oConfig);
        m_poDevice = std::make_unique<CDfuSimDevice>(std::move(a_oConfig), E_MODE_BOOT, 4);
        m_poHost = std::make_unique<CRawHost>(*m_poDevice);
    }
    std::function<void(std::uint32_t)> sleeper()
    {
        // Moves the time without adding to m_oSleeps, which therefore lists just the waits made by
        // the device itself.
        return [this](std::uint32_t a_ui32Ms) { m_oClock.m_ui64Now += a_ui32Ms; };
    }
    // Session and unlock, as the boot program wants them before a download.
    void openAndUnlock(const std::vector<std::uint8_t>& a_roImage)
    {
        CRawHost& roHost = cic();
        // The session key goes in before the unlock request.
        ASSERT_EQ(roHost.writeRegister(E_CIC_SESSION_KEY, std::vector<std::uint8_t>(SIM_SESSION_KEY, SIM_SESSION_KEY + 10),
                                       sleeper()),
                  E_STATE_DNLOAD_IDLE);
        // The unlock takes the first 48 bytes of the image, so the image passed in has to be at
        // least that long.
        ASSERT_EQ(roHost.writeRegister(E_CIC_UNLOCK_DOWNLOAD,
                                       std::vector<std::uint8_t>(a_roImage.begin(), a_roImage.begin() + 48), sleeper()),
                  E_STATE_DNLOAD_IDLE);
        ASSERT_TRUE(m_poDevice->downloadUnlocked());
        // The register writes left the host on setting 1; callers go straight on with flash
        // requests.
        roHost.m_iAlternateSetting = 0;
    }
    CRawHost& cic()
    {
        // This changes the shared host, so a reference obtained earlier from firmware() addresses
        // the registers from now on as well.
        m_poHost->m_iAlternateSetting = 1;
        return *m_poHost;
    }
    CRawHost& firmware()
    {
        m_poHost->m_iAlternateSetting = 0;
        return *m_poHost;
    }

    CManualClock m_oClock;
    std::unique_ptr<CDfuSimDevice> m_poDevice;
    std::unique_ptr<CRawHost> m_poHost;
};

} // namespace

TEST_F(DfuSimStateMachine, EraseDownloadManifestAndUploadGiveTheImageBack)
{
    // More than 256 transfer blocks, the last one short: block numbers go
    // beyond 8 bits and must not wrap onto earlier blocks.
    const std::vector<std::uint8_t> oImage = NDfuSimTest::makeImage(FLASH_START, 300 * 1024 + 100);
    // Programmed bytes far into the flash, so that the erase below has something to clear and can
    // be seen to reach beyond the first pages.
    m_poDevice->installFlash(FLASH_START + 200 * 1024, std::vector<std::uint8_t>(64, 0x00));
    openAndUnlock(oImage);
    CRawHost& roHost = firmware();

    // The command byte alone erases everything; with four address bytes after it the same command
    // erases one page.
    ASSERT_EQ(roHost.dnloadAndWait(0, {DFUSE_CMD_ERASE}, sleeper()), E_STATE_DNLOAD_IDLE);
    EXPECT_EQ(m_poDevice->flash(FLASH_START + 200 * 1024, 64), std::vector<std::uint8_t>(64, 0xFF));
    ASSERT_EQ(roHost.dnloadAndWait(0, CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, FLASH_START), sleeper()),
              E_STATE_DNLOAD_IDLE);
    const std::size_t uiBlock = 1024;
    std::uint16_t ui16Block = 2;
    // Block 2 lands on the address pointer and each further block 1024 bytes on. Block 258 thus
    // belongs at offset 256 * 1024; cut to 8 bits it would be 2 again and hit the start of the
    // image.
    for (std::size_t uiOffset = 0; uiOffset < oImage.size(); uiOffset += uiBlock, ++ui16Block)
    {
        const std::size_t uiEnd = std::min(oImage.size(), uiOffset + uiBlock);
        ASSERT_EQ(roHost.dnloadAndWait(ui16Block, std::vector<std::uint8_t>(oImage.begin() + uiOffset, oImage.begin() + uiEnd),
                                       sleeper()),
                  E_STATE_DNLOAD_IDLE)
            << "block " << ui16Block;
    }
    // 300 full blocks and a short one, counted from 2; 303 is then the number of the empty block.
    EXPECT_EQ(ui16Block, 2 + 301);
    // The empty block ends the download; the device manifests and comes
    // back to dfuIDLE.
    ASSERT_EQ(roHost.dnloadAndWait(ui16Block, {}, sleeper()), E_STATE_IDLE);
    EXPECT_EQ(m_poDevice->flash(FLASH_START, static_cast<std::uint32_t>(oImage.size())), oImage);
    EXPECT_TRUE(m_poDevice->firmwareIntact());
    EXPECT_EQ(m_poDevice->bootloaderStatus(), E_BOOTLOADER_OK);

    // Read back with UPLOAD: the pointer again, then the same block numbers.
    ASSERT_EQ(roHost.dnloadAndWait(0, CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, FLASH_START), sleeper()),
              E_STATE_DNLOAD_IDLE);
    // After the pointer command the device is in dfuDNLOAD-IDLE, where an UPLOAD would stall; the
    // abort takes it to dfuIDLE.
    ASSERT_EQ(roHost.abort(), 0);
    std::vector<std::uint8_t> oReadBack;
    ui16Block = 2;
    while (oReadBack.size() < oImage.size())
    {
        std::vector<std::uint8_t> oChunk;
        // Full blocks are requested even at the end, so the last one also brings flash bytes from
        // behind the image, which the resize below cuts off. As no block comes back short, the
        // upload stays open and the state is still dfuUPLOAD-IDLE afterwards.
        ASSERT_EQ(roHost.upload(ui16Block++, static_cast<std::uint16_t>(uiBlock), &oChunk), static_cast<int>(uiBlock));
        oReadBack.insert(oReadBack.end(), oChunk.begin(), oChunk.end());
    }
    oReadBack.resize(oImage.size());
    EXPECT_EQ(oReadBack, oImage);
    EXPECT_EQ(roHost.getState(), E_STATE_UPLOAD_IDLE);
}

TEST_F(DfuSimStateMachine, RequestsInTheWrongStateStallIntoDfuError)
{
    // m_oPrepare brings a fresh device into the state in question without checking anything;
    // m_oRequest returns the result of the one request that has to stall.
    struct CCase
    {
        const char* m_pcName;
        std::function<void(CRawHost&)> m_oPrepare;
        std::function<int(CRawHost&)> m_oRequest;
    };
    // The pointer bytes 0, 0, 3, 0 are sent low byte first and mean 0x00030000, the start of the
    // flash. The 1025 bytes are one more than the transfer size of 1024. Block 1 is refused
    // because commands use block 0 and data starts at block 2.
    const std::vector<CCase> oCases = {
        {"DNLOAD while uploading",
         [&](CRawHost& a_roHost) {
             a_roHost.m_iAlternateSetting = 1;
             a_roHost.selectRegister(E_CIC_UPGRADER_TYPE, NO_SLEEP);
             // A finished read leaves the device in dfuUPLOAD-IDLE, the state this case needs.
             a_roHost.upload(2, 4);
         },
         [](CRawHost& a_roHost) { return a_roHost.dnload(2, {1}); }},
        {"UPLOAD while downloading",
         [&](CRawHost& a_roHost) { a_roHost.dnloadAndWait(0, {DFUSE_CMD_SET_ADDRESS_POINTER, 0, 0, 3, 0}, NO_SLEEP); },
         [](CRawHost& a_roHost) { return a_roHost.upload(2, 16); }},
        {"empty DNLOAD in dfuIDLE", [](CRawHost&) {}, [](CRawHost& a_roHost) { return a_roHost.dnload(2, {}); }},
        {"CLRSTATUS without an error", [](CRawHost&) {}, [](CRawHost& a_roHost) { return a_roHost.clearStatus(); }},
        {"DNLOAD block 1", [](CRawHost&) {}, [](CRawHost& a_roHost) { return a_roHost.dnload(1, {1, 2}); }},
        {"DNLOAD above the transfer size", [](CRawHost&) {},
         [](CRawHost& a_roHost) { return a_roHost.dnload(2, std::vector<std::uint8_t>(1025, 0)); }},
        {"unknown DfuSe command", [](CRawHost&) {}, [](CRawHost& a_roHost) { return a_roHost.dnload(0, {0x92}); }},
        {"mass erase with an address length", [](CRawHost&) {},
         [](CRawHost& a_roHost) { return a_roHost.dnload(0, {DFUSE_CMD_ERASE, 0}); }},
        {"DETACH in DFU mode", [](CRawHost&) {}, [](CRawHost& a_roHost) { return a_roHost.detach(1000); }},
        {"DNLOAD while the device is busy",
         [](CRawHost& a_roHost) {
             a_roHost.dnload(0, {DFUSE_CMD_ERASE});
             // The DNLOAD leads just to dfuDNLOAD-SYNC; this GETSTATUS makes it busy. That the
             // flash is locked doesn't matter, as the clock stands still and the erase does not
             // get as far as failing.
             a_roHost.getStatus();
         },
         [](CRawHost& a_roHost) { return a_roHost.dnload(2, {1}); }},
        {"ABORT while the device is busy",
         [](CRawHost& a_roHost) {
             a_roHost.dnload(0, {DFUSE_CMD_ERASE});
             a_roHost.getStatus();
         },
         [](CRawHost& a_roHost) { return a_roHost.abort(); }},
    };
    for (const CCase& roCase : oCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        // A new device for each case, so that no state or error is carried over.
        build(CDfuSimConfig());
        roCase.m_oPrepare(*m_poHost);
        EXPECT_EQ(roCase.m_oRequest(*m_poHost), LIBUSB_ERROR_PIPE);
        CStatus oStatus;
        // GETSTATUS is still answered in dfuERROR and leaves the error in place, so the checks
        // below find it unchanged.
        ASSERT_EQ(m_poHost->getStatus(&oStatus), 6);
        EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
        EXPECT_EQ(oStatus.m_ui8Status, E_STATUS_ERR_STALLEDPKT);
        // dfuERROR is left only through CLRSTATUS.
        EXPECT_EQ(m_poHost->abort(), LIBUSB_ERROR_PIPE);
        EXPECT_EQ(m_poHost->getState(), E_STATE_ERROR);
        EXPECT_EQ(m_poHost->clearStatus(), 0);
        EXPECT_EQ(m_poHost->statusState(), E_STATE_IDLE);
    }
}

TEST_F(DfuSimStateMachine, FailedOperationsReportTheirStatusAfterThePollTimeout)
{
    // Each case sets the pointer first and then sends one DNLOAD that is accepted but fails when
    // carried out. For setting 1 the pointer holds a register number instead of a flash address.
    struct CCase
    {
        const char* m_pcName;
        bool m_bUnlock;
        std::vector<std::uint8_t> m_oPreset; // installed at the flash start
        int m_iAlternateSetting;
        std::uint32_t m_ui32Pointer;
        std::uint16_t m_ui16Block;
        std::vector<std::uint8_t> m_oData;
        std::uint8_t m_ui8Status;
    };
    // The first address behind the 448 KiB of flash: 0x30000 + 0x70000 = 0xA0000.
    const std::uint32_t ui32End = FLASH_START + 448 * 1024;
    // In the write past the end, block 3 lies 1024 bytes after the pointer, at ui32End - 1024 +
    // 1024, the first byte outside. The programmed byte 0x0F can't become 0xF0 without an erase,
    // since that would turn zero bits back into ones. 0x100 lies below the start of the flash.
    const std::vector<CCase> oCases = {
        {"write while locked", false, {}, 0, FLASH_START, 2, {1, 2, 3}, E_STATUS_ERR_WRITE},
        {"mass erase while locked", false, {}, 0, FLASH_START, 0, {DFUSE_CMD_ERASE}, E_STATUS_ERR_ERASE},
        {"page erase while locked", false, {}, 0, FLASH_START, 0,
         CRawHost::addressCommand(DFUSE_CMD_ERASE, FLASH_START), E_STATUS_ERR_ERASE},
        {"address outside the memory", true, {}, 0, FLASH_START, 0,
         CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, ui32End), E_STATUS_ERR_ADDRESS},
        {"page erase outside the memory", true, {}, 0, FLASH_START, 0,
         CRawHost::addressCommand(DFUSE_CMD_ERASE, 0x100), E_STATUS_ERR_ADDRESS},
        {"write over programmed bytes", true, {0x0F}, 0, FLASH_START, 2, {0xF0}, E_STATUS_ERR_CHECK_ERASED},
        {"write past the end", true, {}, 0, ui32End - 1024, 3, {1}, E_STATUS_ERR_ADDRESS},
        {"erase in the Cic memory", true, {}, 1, 0, 0, {DFUSE_CMD_ERASE}, E_STATUS_ERR_TARGET},
        {"write to a read-only register", true, {}, 1, E_CIC_UPGRADER_TYPE, 2, {1, 2, 3, 4}, E_STATUS_ERR_TARGET},
        {"write to no register", true, {}, 1, 7, 2, {1}, E_STATUS_ERR_TARGET},
        {"start command other than 1", true, {}, 1, E_CIC_COMMAND, 2, {2}, E_STATUS_ERR_TARGET},
        {"address register of two bytes", true, {}, 1, E_CIC_DEVICE_ADDRESS, 2, {1, 2}, E_STATUS_ERR_TARGET},
    };
    const std::vector<std::uint8_t> oImage = NDfuSimTest::makeImage(FLASH_START, 64);
    for (const CCase& roCase : oCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        build(CDfuSimConfig());
        if (roCase.m_bUnlock)
        {
            openAndUnlock(oImage);
        }
        if (!roCase.m_oPreset.empty())
        {
            m_poDevice->installFlash(FLASH_START, roCase.m_oPreset);
        }
        // Set after openAndUnlock(), which leaves the host on setting 0.
        m_poHost->m_iAlternateSetting = roCase.m_iAlternateSetting;
        // The pointer can be set even while downloads are locked, so the locked cases get this far
        // too.
        ASSERT_EQ(m_poHost->dnloadAndWait(
                      0, CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, roCase.m_ui32Pointer), sleeper()),
                  E_STATE_DNLOAD_IDLE);
        const std::uint32_t ui32Erases = m_poDevice->eraseCount();
        // The device takes all the bytes and raises no objection yet; a host that looked at this
        // result alone would miss the failure.
        EXPECT_EQ(m_poHost->dnload(roCase.m_ui16Block, roCase.m_oData), static_cast<int>(roCase.m_oData.size()));
        CStatus oStatus;
        ASSERT_EQ(m_poHost->getStatus(&oStatus), 6);
        EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
        // Exactly the time asked for is enough for the next GETSTATUS to give the outcome.
        m_oClock.m_ui64Now += oStatus.m_ui32PollTimeoutMs;
        ASSERT_EQ(m_poHost->getStatus(&oStatus), 6);
        EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
        EXPECT_EQ(oStatus.m_ui8Status, roCase.m_ui8Status);
        EXPECT_EQ(m_poDevice->eraseCount(), ui32Erases);
        // A failed operation leaves the pointer where it was, also when the failing command was
        // itself meant to move it.
        EXPECT_EQ(m_poDevice->addressPointer(roCase.m_iAlternateSetting == 0 ? E_MEMORY_FIRMWARE : E_MEMORY_CIC),
                  roCase.m_ui32Pointer);
    }
}

TEST_F(DfuSimStateMachine, StateChangesOnlyAfterThePollTimeoutHasPassed)
{
    CDfuSimConfig oConfig;
    // The first number is the poll time-out the device announces, the second the time the erase
    // really takes.
    oConfig.m_oMassEraseTiming = {20, 50}; // promises 20 ms, needs 50
    build(oConfig);
    openAndUnlock(NDfuSimTest::makeImage(FLASH_START, 16));
    m_poDevice->installFlash(FLASH_START, {0x00});
    CRawHost& roHost = firmware();

    ASSERT_EQ(roHost.dnload(0, {DFUSE_CMD_ERASE}), 1);
    // GETSTATE reads the state without advancing it, so the erase has not begun.
    EXPECT_EQ(roHost.getState(), E_STATE_DNLOAD_SYNC);
    CStatus oStatus;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 20u);

    // A host that does not wait is told to wait again, and nothing is done.
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
    // The old byte is still there: the erase takes effect when it completes, not when it starts.
    EXPECT_EQ(m_poDevice->flash(FLASH_START, 1), std::vector<std::uint8_t>{0x00});
    m_oClock.m_ui64Now += 20;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
    // 30 ms are left of the 50, more than the announced 20, so the device asks for 20 again.
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 20u);
    m_oClock.m_ui64Now += 29;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    // After 49 ms the remaining millisecond is less than the usual 20 and is reported instead. The
    // time runs from the first GETSTATUS; polling early did not restart it.
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 1u);
    EXPECT_EQ(roHost.getState(), E_STATE_DNBUSY);
    m_oClock.m_ui64Now += 1;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNLOAD_IDLE);
    EXPECT_EQ(m_poDevice->flash(FLASH_START, 1), std::vector<std::uint8_t>{0xFF});

    // The poll time-out travels as 24 bits.
    m_poDevice->configure([](CDfuSimConfig& a_roConfig) { a_roConfig.m_oSetAddressTiming = CBusyTiming::of(0x123456); });
    ASSERT_EQ(roHost.dnload(0, CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, FLASH_START)), 5);
    std::vector<std::uint8_t> oRaw(6);
    ASSERT_EQ(roHost.dfu(E_DFU_GETSTATUS, 0, oRaw), 6);
    // Status, then 0x123456 low byte first in bytes 1 to 3, then the state and the string index.
    EXPECT_EQ(oRaw, (std::vector<std::uint8_t>{0, 0x56, 0x34, 0x12, E_STATE_DNBUSY, 0}));
}

TEST_F(DfuSimStateMachine, EarlyRequestsFollowTheConfiguredBehaviour)
{
    CDfuSimConfig oConfig;
    oConfig.m_eEarlyRequest = E_EARLY_STALL;
    build(oConfig);
    openAndUnlock(NDfuSimTest::makeImage(FLASH_START, 16));
    ASSERT_EQ(firmware().dnload(0, {DFUSE_CMD_ERASE}), 1);
    ASSERT_EQ(m_poHost->statusState(), E_STATE_DNBUSY);
    // The clock has not moved since the busy answer, so this poll comes too early; the stall also
    // drops the erase into dfuERROR.
    EXPECT_EQ(m_poHost->getStatus(), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(m_poHost->statusState(), E_STATE_ERROR);

    oConfig.m_eEarlyRequest = E_EARLY_WAIT;
    build(oConfig);
    openAndUnlock(NDfuSimTest::makeImage(FLASH_START, 16));
    // Forgets waits recorded so far, since build() does not clear them and the comparison below is
    // with the whole list.
    m_oClock.m_oSleeps.clear();
    ASSERT_EQ(firmware().dnload(0, {DFUSE_CMD_ERASE}), 1);
    ASSERT_EQ(m_poHost->statusState(), E_STATE_DNBUSY);
    m_oClock.m_ui64Now += 5;
    EXPECT_EQ(m_poHost->statusState(), E_STATE_DNLOAD_IDLE);
    // 5 of the 20 ms had passed on the test's clock, so the device sleeps the other 15 inside the
    // request and then answers with the finished state.
    EXPECT_EQ(m_oClock.m_oSleeps, std::vector<std::uint32_t>{15});

    // Longer than a transfer may take: the host's transfer times out.
    m_poDevice->configure([](CDfuSimConfig& a_roConfig) { a_roConfig.m_oMassEraseTiming = CBusyTiming::of(1500); });
    // Back to dfuIDLE from the dfuDNLOAD-IDLE the last erase ended in.
    m_poHost->abort();
    m_oClock.m_oSleeps.clear();
    ASSERT_EQ(m_poHost->dnload(0, {DFUSE_CMD_ERASE}), 1);
    ASSERT_EQ(m_poHost->statusState(), E_STATE_DNBUSY);
    EXPECT_EQ(m_poHost->getStatus(), LIBUSB_ERROR_TIMEOUT);
    // The wait is cut off at 1000 of the 1500 ms. Those 1000 have passed on the clock all the
    // same, so the next poll has 500 left and ends the erase.
    EXPECT_EQ(m_oClock.m_oSleeps, std::vector<std::uint32_t>{1000});
    EXPECT_EQ(m_poHost->statusState(), E_STATE_DNLOAD_IDLE);
}

TEST_F(DfuSimStateMachine, ManifestationWithoutToleranceWaitsForTheResetThatStartsTheFirmware)
{
    CDfuSimConfig oConfig;
    // DFU_ATTR_MANIFESTATION_TOLERANT is left out, so the device can't return to dfuIDLE after
    // manifesting.
    oConfig.m_ui8Attributes = DFU_ATTR_CAN_DOWNLOAD | DFU_ATTR_CAN_UPLOAD;
    oConfig.m_oManifestTiming = CBusyTiming::of(30);
    build(oConfig);
    const std::vector<std::uint8_t> oImage = NDfuSimTest::makeImage(FLASH_START, 500);
    openAndUnlock(oImage);
    CRawHost& roHost = firmware();
    ASSERT_EQ(roHost.dnloadAndWait(0, CRawHost::addressCommand(DFUSE_CMD_SET_ADDRESS_POINTER, FLASH_START), sleeper()),
              E_STATE_DNLOAD_IDLE);
    // The image fits into a single transfer, and a newly built device has erased flash, so no
    // erase comes before it.
    ASSERT_EQ(roHost.dnloadAndWait(2, oImage, sleeper()), E_STATE_DNLOAD_IDLE);

    // An empty DNLOAD is valid here because a download is in progress; in dfuIDLE the same request
    // stalls.
    ASSERT_EQ(roHost.dnload(3, {}), 0);
    EXPECT_EQ(roHost.getState(), E_STATE_MANIFEST_SYNC);
    CStatus oStatus;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_MANIFEST);
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 30u);
    m_oClock.m_ui64Now += 30;
    EXPECT_EQ(roHost.statusState(), E_STATE_MANIFEST_WAIT_RESET);
    // Unlike in the states of the boot program tested above, these stalls do not lead to dfuERROR:
    // the device goes on waiting for its reset.
    EXPECT_EQ(roHost.abort(), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(roHost.clearStatus(), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(roHost.getState(), E_STATE_MANIFEST_WAIT_RESET);

    EXPECT_EQ(m_poDevice->usbReset(), LIBUSB_ERROR_NOT_FOUND);
    m_poDevice->update();
    // The reset starts the firmware although m_bResetStartsFirmware was not set; the finished
    // manifestation is what decides here.
    EXPECT_EQ(m_poDevice->mode(), E_MODE_FIRMWARE);
    EXPECT_EQ(roHost.statusState(), E_STATE_APP_IDLE);
}

TEST_F(DfuSimStateMachine, RunningFirmwareAnswersOnlyTheRunTimeRequests)
{
    // Replaces the boot program that SetUp() built by the running firmware; the host keeps working
    // because it isn't bound to a connection.
    m_poDevice->plugIn(E_MODE_FIRMWARE, 3);
    CRawHost& roHost = firmware();
    CStatus oStatus;
    ASSERT_EQ(roHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_APP_IDLE);
    EXPECT_EQ(oStatus.m_ui8Status, E_STATUS_OK);
    EXPECT_EQ(roHost.getState(), E_STATE_APP_IDLE);
    EXPECT_EQ(roHost.dnload(0, {DFUSE_CMD_ERASE}), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(roHost.upload(2, 16), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(roHost.abort(), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(roHost.clearStatus(), LIBUSB_ERROR_PIPE);
    // Refused requests leave the firmware in appIDLE, with no error state to clear.
    EXPECT_EQ(roHost.getState(), E_STATE_APP_IDLE);
}

TEST_F(DfuSimStateMachine, RequestsToAnotherInterfaceOrWithAWrongDirectionStall)
{
    // The host sends this number in the index field of its DFU requests; the simulated device
    // answers on interface 0.
    m_poHost->m_ui16Interface = 1;
    EXPECT_EQ(m_poHost->getStatus(), LIBUSB_ERROR_PIPE);
    m_poHost->m_ui16Interface = 0;
    std::vector<std::uint8_t> oData(6);
    // 0x21 marks a transfer towards the device, while GETSTATUS returns data and needs 0xA1, which
    // has the direction bit 0x80 set.
    EXPECT_EQ(m_poHost->transfer(0x21, E_DFU_GETSTATUS, 0, oData, 0), LIBUSB_ERROR_PIPE);
    // Neither stall above put the boot program into dfuERROR, as a DFU request in the wrong state
    // would have done.
    EXPECT_EQ(m_poHost->statusState(), E_STATE_IDLE);
    // A reply buffer shorter than the status gets what fits.
    std::vector<std::uint8_t> oShort(3);
    // Three bytes are the status and the two lower bytes of the poll time-out; the state at offset
    // 4 is cut off.
    EXPECT_EQ(m_poHost->dfu(E_DFU_GETSTATUS, 0, oShort), 3);
}
