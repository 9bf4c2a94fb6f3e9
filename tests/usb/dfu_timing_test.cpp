// The two waits that follow the device's poll time-out, against a device
// that stays busy: each operation has to give up at its own limit. The
// erase's device asks for the longest poll time-out there is (about 4.7
// hours); a block is never sent before the time the device named, so there
// such a device counts as faulty.

#include "dfu_fixture.h"

#include "platform/clock.h"
#include "usb/dfu/dfu_requests.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/progress_callback.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dfutest;

namespace
{

constexpr uint32_t LongestPollTimeout = 0xFFFFFF;

class CountingProgress : public qx_usb::dfu::ProgressCallBackIf
{
public:
    void onProgress(int a_value) override
    {
        if (a_value < last)
        {
            decreased = true;
        }
        last = a_value;
        ++calls;
    }
    int last = 0;
    int calls = 0;
    bool decreased = false;
};

// Accepts every host-to-device request and answers every status request
// with dfuDNBUSY and pollTimeout, until an abort.
class StuckDevice : public DfuDeviceFixture
{
protected:
    StuckDevice()
    {
        answerWith([this](usbfake::FakeUnitNode&, qx_usb::requests::DeviceRequest& a_request) -> int {
            if (a_request.bRequest == qx_usb::dfu::requests::DFU_ABORT)
            {
                aborted = true;
            }
            if ((a_request.bmRequestType & 0x80) == 0)
            {
                return a_request.wLength;
            }
            const uint8_t state = aborted ? qx_usb::dfu::dfuIDLE : qx_usb::dfu::dfuDNBUSY;
            const uint32_t poll = aborted ? 0 : pollTimeout;
            const uint8_t reply[6] = {0, static_cast<uint8_t>(poll), static_cast<uint8_t>(poll >> 8),
                                      static_cast<uint8_t>(poll >> 16), state, 0};
            std::copy(reply, reply + 6, a_request.data());
            return 6;
        });
    }
    bool aborted = false;
    uint32_t pollTimeout = LongestPollTimeout;
};

} // namespace

TEST_F(StuckDevice, EraseGivesUpAfterTenSeconds)
{
    dfu().status.bState = qx_usb::dfu::dfuIDLE;
    CountingProgress progress;
    const uint64_t start = NPlatform::tickMs();
    EXPECT_EQ(dfu().erase(&progress), -1);
    const uint64_t elapsed = NPlatform::tickMs() - start;
    // The upper bounds leave a loaded machine seconds; a wait that missed
    // its limit goes on for hours.
    EXPECT_GE(elapsed, 9000u);
    EXPECT_LE(elapsed, 14000u);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(progress.decreased);
    // The progress moved while the device worked.
    EXPECT_GT(progress.calls, 100);
    EXPECT_EQ(takeTransfers().back(), "0 GETSTATUS");
    EXPECT_EQ(dfu().status.bState, qx_usb::dfu::dfuIDLE);
}

TEST_F(StuckDevice, BlockWaitsEachPollTimeOutInFullAndIsSentAfterTheLimit)
{
    const uint8_t data[] = {0xAB};
    // Two waits of 3 s pass the 5 s limit: the second is waited in full all
    // the same, so the device is asked at 3 s and 6 s, never before.
    pollTimeout = 3000;
    dfu().claimedUnit = 0;
    dfu().status.bState = qx_usb::dfu::dfuDNBUSY;
    dfu().status.bwPollTimeout = pollTimeout;
    const uint64_t start = NPlatform::tickMs();
    EXPECT_EQ(dfu().downloadBlock(data, 1, 7), 6);
    const uint64_t elapsed = NPlatform::tickMs() - start;
    EXPECT_GE(elapsed, 6000u);
    EXPECT_LE(elapsed, 10000u);
    const std::vector<std::string> sent = takeTransfers();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(std::count(sent.begin(), sent.end() - 3, "0 GETSTATUS"), 2);
    EXPECT_EQ(sent[sent.size() - 3], "0 DNLOAD 9 AB");
    EXPECT_EQ(dfu().status.bState, qx_usb::dfu::dfuDNBUSY);
}

TEST_F(StuckDevice, BlockAfterAPollTimeOutOfHoursIsRefusedWithoutAskingTheDevice)
{
    const uint8_t data[] = {0xAB};
    dfu().claimedUnit = 0;
    dfu().status.bState = qx_usb::dfu::dfuDNBUSY;
    for (const uint32_t poll : {qx_usb::dfu::DfuDevice::MaxPollTimeoutMs + 1, LongestPollTimeout})
    {
        dfu().status.bwPollTimeout = poll;
        const uint64_t start = NPlatform::tickMs();
        EXPECT_EQ(dfu().downloadBlock(data, 1, 7), -1) << poll;
        EXPECT_LT(NPlatform::tickMs() - start, 3000u) << poll;
        EXPECT_TRUE(takeTransfers().empty()) << poll;
    }
}
