// Injected faults and the record of what the device received.

#include "dfusim/sim_device.h"
#include "raw_host.h"
#include "test_image.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace NDfuSim;
using NDfuSimTest::CManualClock;
using NDfuSimTest::CRawHost;
using NDfuSimTest::CStatus;
using NDfuSimTest::FLASH_START;
using NDfuSimTest::NO_SLEEP;

TEST(DfuSimFaults, TransferFaultsHitTheMatchingRequestsOnly)
{
    struct CCase
    {
        const char* m_pcName;
        CFault m_oFault;
        int m_iResult;           // of the GETSTATUS it hits
        int m_iState;            // the device's state afterwards
    };
    // The first five disturb the transfer alone and leave the device in dfuIDLE. The last one
    // answers with a full reply of 6 bytes but puts the device into dfuERROR.
    const std::vector<CCase> oCases = {
        {"stall", CFault::on(E_DFU_GETSTATUS, E_FAULT_STALL), LIBUSB_ERROR_PIPE, E_STATE_IDLE},
        {"no device", CFault::on(E_DFU_GETSTATUS, E_FAULT_NO_DEVICE), LIBUSB_ERROR_NO_DEVICE, E_STATE_IDLE},
        {"time-out", CFault::on(E_DFU_GETSTATUS, E_FAULT_TIMEOUT), LIBUSB_ERROR_TIMEOUT, E_STATE_IDLE},
        {"i/o error", CFault::on(E_DFU_GETSTATUS, E_FAULT_IO), LIBUSB_ERROR_IO, E_STATE_IDLE},
        {"short reply", CFault::on(E_DFU_GETSTATUS, E_FAULT_SHORT_REPLY).length(3), 3, E_STATE_IDLE},
        {"dfuERROR", CFault::on(E_DFU_GETSTATUS, E_FAULT_DFU_ERROR).status(E_STATUS_ERR_VENDOR), 6, E_STATE_ERROR},
    };
    for (const CCase& roCase : oCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        // A new device for each case, so that no fault or state carries over and the record used
        // below starts at index 0.
        CDfuSimDevice oDevice;
        CRawHost oHost(oDevice);
        oDevice.addFault(roCase.m_oFault);
        EXPECT_EQ(oHost.getState(), E_STATE_IDLE); // another request passes
        EXPECT_EQ(oHost.getStatus(), roCase.m_iResult);
        EXPECT_EQ(oHost.getState(), roCase.m_iState);
        CStatus oStatus;
        EXPECT_EQ(oHost.getStatus(&oStatus), 6); // once only
        // An injected dfuERROR is a real state: the second GETSTATUS still reports its status
        // because nothing has cleared it.
        EXPECT_EQ(oStatus.m_ui8Status, roCase.m_iState == E_STATE_ERROR ? E_STATUS_ERR_VENDOR : E_STATUS_OK);
        // Request 0 is the GETSTATE that passed, 1 the GETSTATUS that was hit, and 2 the GETSTATE
        // after it.
        EXPECT_TRUE(oDevice.requests()[1].m_bFault);
        EXPECT_FALSE(oDevice.requests()[2].m_bFault);
    }
}

TEST(DfuSimFaults, SkipAndCountChooseTheHits)
{
    CDfuSimDevice oDevice;
    CRawHost oHost(oDevice);
    // Skips one match and hits the next two. Over five GETSTATUS requests that gives 6, stall,
    // stall, 6, 6.
    oDevice.addFault(CFault::on(E_DFU_GETSTATUS, E_FAULT_STALL).skip(1).times(2));
    std::vector<int> oResults;
    for (int iIndex = 0; iIndex < 5; ++iIndex)
    {
        oResults.push_back(oHost.getStatus());
    }
    EXPECT_EQ(oResults, (std::vector<int>{6, LIBUSB_ERROR_PIPE, LIBUSB_ERROR_PIPE, 6, 6}));

    oDevice.clearFaults();
    oDevice.addFault(CFault::on(E_DFU_GETSTATE, E_FAULT_TIMEOUT).always());
    // The host helper returns -1 when the request fails, whatever the cause. GETSTATUS does not
    // match the fault and passes.
    EXPECT_EQ(oHost.getState(), -1);
    EXPECT_EQ(oHost.getState(), -1);
    EXPECT_EQ(oHost.getStatus(), 6);

    // A fault that names no request leaves the standard requests alone.
    oDevice.clearFaults();
    // The fault set to always is still armed here, which is why the faults are cleared first. The
    // new one passes over GET_DESCRIPTOR without being used up and then hits the first DFU
    // request.
    CFault oAny;
    oAny.m_eAction = E_FAULT_STALL;
    oDevice.addFault(oAny);
    std::vector<std::uint8_t> oData(18);
    EXPECT_EQ(oHost.transfer(0x80, E_STD_GET_DESCRIPTOR, 0x0100, oData, 0), 18);
    EXPECT_EQ(oHost.getStatus(), LIBUSB_ERROR_PIPE);
}

TEST(DfuSimFaults, OperationFaultsShowAfterThePollTimeout)
{
    CManualClock oClock;
    CDfuSimConfig oConfig;
    // Lets the erase commands through without a session and a header, which this test is not
    // about.
    oConfig.m_bRequireUnlock = false;
    oClock.install(oConfig);
    CDfuSimDevice oDevice(oConfig);
    // A marker other than 0xFF, so that an erase that took place can be told from one that did
    // not.
    oDevice.installFlash(FLASH_START, {0x12});
    CRawHost oHost(oDevice);

    // The erase fails: dfuERROR errERASE after its time, flash untouched.
    oDevice.addFault(CFault::onCommand(DFUSE_CMD_ERASE, E_FAULT_FAIL_OPERATION).status(E_STATUS_ERR_ERASE));
    // The command byte without an address is a mass erase. The download itself is accepted with
    // its one byte, and the fault is not visible yet.
    ASSERT_EQ(oHost.dnload(0, {DFUSE_CMD_ERASE}), 1);
    CStatus oStatus;
    // In DfuSe the GETSTATUS after the download starts the operation, so it still reports
    // dfuDNBUSY. The failure shows once the promised time has passed on the manual clock.
    ASSERT_EQ(oHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
    oClock.m_ui64Now += oStatus.m_ui32PollTimeoutMs;
    ASSERT_EQ(oHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
    EXPECT_EQ(oStatus.m_ui8Status, E_STATUS_ERR_ERASE);
    EXPECT_EQ(oDevice.flash(FLASH_START, 1), std::vector<std::uint8_t>{0x12});
    ASSERT_EQ(oHost.clearStatus(), 0);

    // A device that promises 30 ms and needs 10 s.
    oDevice.addFault(CFault::onCommand(DFUSE_CMD_ERASE, E_FAULT_POLL_TIMEOUT).pollTimeout(30, 10000));
    ASSERT_EQ(oHost.dnload(0, {DFUSE_CMD_ERASE}), 1);
    ASSERT_EQ(oHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 30u);
    // Far more than the promised 30 ms, yet the device is still busy and now announces the rest:
    // 10000 - 9990 = 10. A host that takes the first poll time as a limit would give up too early.
    oClock.m_ui64Now += 9990;
    ASSERT_EQ(oHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_DNBUSY);
    EXPECT_EQ(oStatus.m_ui32PollTimeoutMs, 10u);
    oClock.m_ui64Now += 10;
    EXPECT_EQ(oHost.statusState(), E_STATE_DNLOAD_IDLE);
    // This fault changes the timing alone: the erase takes place and the marker 0x12 becomes 0xFF.
    EXPECT_EQ(oDevice.flash(FLASH_START, 1), std::vector<std::uint8_t>{0xFF});
}

TEST(DfuSimFaults, RegisterFaultsAndUnplug)
{
    CDfuSimDevice oDevice;
    oDevice.installFlash(FLASH_START, NDfuSimTest::makeImage(FLASH_START, 64));
    CRawHost oHost(oDevice);
    oHost.m_iAlternateSetting = 1;

    // A header read that comes back short.
    oDevice.addFault(CFault::onRegister(E_CIC_FIRMWARE_HEADER, E_FAULT_SHORT_REPLY).length(20));
    // A register fault hits one access unless told otherwise, so the same read is complete the
    // second time.
    EXPECT_EQ(oHost.readRegister(E_CIC_FIRMWARE_HEADER, 48, NO_SLEEP).size(), 20u);
    EXPECT_EQ(oHost.readRegister(E_CIC_FIRMWARE_HEADER, 48, NO_SLEEP).size(), 48u);

    // The device falls into dfuERROR on a register write.
    oDevice.addFault(CFault::onRegister(E_CIC_DEVICE_ADDRESS, E_FAULT_DFU_ERROR).status(E_STATUS_ERR_WRITE));
    // Moving the pointer to the register does not trigger the fault; the data block written to it
    // does.
    ASSERT_TRUE(oHost.selectRegister(E_CIC_DEVICE_ADDRESS, NO_SLEEP));
    EXPECT_EQ(oHost.dnload(2, {3}), LIBUSB_ERROR_PIPE);
    CStatus oStatus;
    ASSERT_EQ(oHost.getStatus(&oStatus), 6);
    EXPECT_EQ(oStatus.m_ui8State, E_STATE_ERROR);
    EXPECT_EQ(oStatus.m_ui8Status, E_STATUS_ERR_WRITE);
    // The write was refused before it had an effect, so the stamp is still empty.
    EXPECT_TRUE(oDevice.stamp().empty());
    ASSERT_EQ(oHost.clearStatus(), 0);

    // Unplugged in the middle of a sequence: nothing answers any more.
    oDevice.addFault(CFault::on(E_DFU_UPLOAD, E_FAULT_UNPLUG));
    // Selecting a register sends no UPLOAD, so it still works and the device disappears at the
    // first read.
    EXPECT_TRUE(oHost.selectRegister(E_CIC_UPGRADER_TYPE, NO_SLEEP));
    EXPECT_EQ(oHost.upload(2, 4), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(oHost.getStatus(), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_FALSE(oDevice.isPresent());
    EXPECT_EQ(oDevice.usbReset(), LIBUSB_ERROR_NO_DEVICE);
    // Until it is plugged in again the device answers every request above, even a reset, with the
    // no-device error. The same host object can go on afterwards and finds dfuIDLE.
    oDevice.plugIn(E_MODE_BOOT, 30);
    EXPECT_EQ(oHost.statusState(), E_STATE_IDLE);
}

TEST(DfuSimRecord, EveryRequestIsRecordedInOrderWithItsBytes)
{
    CDfuSimDevice oDevice(CDfuSimConfig(), E_MODE_BOOT, 12);
    CRawHost oHost(oDevice);
    oHost.m_iAlternateSetting = 1;
    ASSERT_EQ(oHost.readRegister(E_CIC_UPGRADER_TYPE, 4, NO_SLEEP).size(), 4u);
    std::vector<std::uint8_t> oData = {4, 2, 0, 12};
    oHost.transfer(0x00, E_STD_SET_DESCRIPTOR, 0x0314, oData, LANGUAGE_GERMAN);
    oHost.m_iAlternateSetting = 0;
    // The results are ignored from here on, because a request is recorded whether or not the
    // device accepts it. The DETACH at the end fails and is still in the log.
    oHost.dnload(0, {DFUSE_CMD_ERASE});
    oHost.abort();
    oHost.dnload(0, CRawHost::addressCommand(DFUSE_CMD_ERASE, FLASH_START));
    oHost.abort();
    oHost.dnload(2, std::vector<std::uint8_t>(700, 0));
    oHost.detach(1000);

    // The register read alone makes the first nine entries: set the address, two status requests
    // to start and finish it, abort, upload, abort, with a status request after each of the last
    // three. SET_DESCRIPTOR is therefore entry 9 and DETACH entry 15.
    EXPECT_EQ(oDevice.requestLog(),
              (std::vector<std::string>{"DNLOAD 0 SETADDRESS 0x00000009", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS",
                                        "UPLOAD 2 [4]", "GETSTATUS", "ABORT", "GETSTATUS",
                                        "SET_DESCRIPTOR 0x0314 0x0407 [4]", "DNLOAD 0 ERASE mass", "ABORT",
                                        "DNLOAD 0 ERASE 0x00030000", "ABORT", "DNLOAD 2 [700]", "DETACH 1000"}));
    const std::vector<CRequestRecord> oRecords = oDevice.requests();
    // The set-address command 0x21 followed by the address 9 as four bytes, low byte first.
    EXPECT_EQ(oRecords[0].m_oOut, (std::vector<std::uint8_t>{0x21, 9, 0, 0, 0}));
    EXPECT_EQ(oRecords[0].m_ui8AlternateSetting, 1);
    EXPECT_EQ(oRecords[0].m_ui8StateBefore, E_STATE_IDLE);
    EXPECT_EQ(oRecords[0].m_ui8StateAfter, E_STATE_DNLOAD_SYNC);
    // A status reply is the status, three bytes of poll time, the state and a string index. The
    // first entry ended in dfuDNLOAD-SYNC, and this request moves the device on to dfuDNBUSY.
    EXPECT_EQ(oRecords[1].m_oIn, (std::vector<std::uint8_t>{0, 0, 0, 0, E_STATE_DNBUSY, 0}));
    EXPECT_EQ(oRecords[5].m_oIn, (std::vector<std::uint8_t>{'L', 'B', 'X', 'Q'}));
    // 0xA1 stands for device to host, class request, interface.
    EXPECT_EQ(oRecords[5].m_ui8RequestType, 0xA1);
    EXPECT_EQ(oRecords[5].m_ui16Index, 0);
    EXPECT_EQ(oRecords[5].m_iResult, 4);
    EXPECT_EQ(oRecords[5].m_ui8BusAddress, 12);
    EXPECT_EQ(oRecords[15].m_iResult, LIBUSB_ERROR_PIPE);
    EXPECT_EQ(oRecords[15].m_ui8StateAfter, E_STATE_ERROR);
    oDevice.clearRequests();
    EXPECT_TRUE(oDevice.requests().empty());
}

// One thread sends requests as a transport would while the other reads, resets and injects faults.
// Little is asserted on purpose: the test is there to bring out deadlocks and data races, above
// all under a thread sanitizer.
TEST(DfuSimThreads, TransportThreadAndTestThreadShareTheDevice)
{
    CDfuSimDevice oDevice;
    std::atomic<bool> bStop(false);
    std::atomic<int> iReenumerations(0);
    oDevice.setReenumerationHandler([&](const CReenumeration&) { ++iReenumerations; });
    std::thread oTransport([&]() {
        CRawHost oHost(oDevice);
        // No result is checked, because a reset or a stall from the other thread can fall between
        // two requests and change what the next one returns.
        while (!bStop)
        {
            oHost.getStatus();
            oHost.upload(0, 4);
            oHost.abort();
        }
    });
    for (int iRound = 0; iRound < 50; ++iRound)
    {
        oDevice.requestLog();
        oDevice.flash(FLASH_START, 16);
        oDevice.addFault(CFault::on(E_DFU_GETSTATUS, E_FAULT_STALL));
        // Each reset reports one re-enumeration, so 50 rounds must give exactly 50 calls of the
        // handler.
        oDevice.usbReset();
        oDevice.update();
        // Leaves the transport thread time to get its requests in between the rounds.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bStop = true;
    // The thread uses the device and the stop flag of this function, so it must end before they
    // go. Destroying a std::thread that has not been joined would also terminate the program.
    oTransport.join();
    EXPECT_EQ(iReenumerations, 50);
    EXPECT_GT(oDevice.requests().size(), 0u);
}
