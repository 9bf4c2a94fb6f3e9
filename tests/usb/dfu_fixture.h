#ifndef QFT_TESTS_USB_DFU_FIXTURE_H
#define QFT_TESTS_USB_DFU_FIXTURE_H

#include "usb/dfu/dfu_device.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/find_dfu_devices.h"
#include "usb/usb_filter.h"
#include "usbfake/fake_dfu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace dfutest
{

// Short names of the states the scripts answer with.
constexpr uint8_t IDLE = qx_usb::dfu::dfuIDLE;
constexpr uint8_t DNBUSY = qx_usb::dfu::dfuDNBUSY;
constexpr uint8_t DNLOAD_IDLE = qx_usb::dfu::dfuDNLOAD_IDLE;
constexpr uint8_t UPLOAD_IDLE = qx_usb::dfu::dfuUPLOAD_IDLE;
constexpr uint8_t ERROR = qx_usb::dfu::dfuERROR;

// Scripted answers.
usbfake::ScriptedReply statusReply(uint8_t a_state, uint32_t a_pollTimeout = 0, uint8_t a_status = 0);
usbfake::ScriptedReply accepted();
usbfake::ScriptedReply bytes(std::vector<uint8_t> a_data);
usbfake::ScriptedReply failure(int a_error);

// A transfer as one short line: "GETSTATUS", "ABORT", "CLRSTATUS",
// "DETACH 255", "DNLOAD 2 05" (block number and the bytes, or "len=N" for
// more than 16 bytes), "UPLOAD 2 4" (block number and length asked for);
// with a_withAltSetting the alternate setting goes in front ("1 GETSTATUS").
std::string describe(const usbfake::ControlTransfer& a_transfer, bool a_withAltSetting = false);
std::vector<std::string> describeAll(const std::vector<usbfake::ControlTransfer>& a_transfers,
                                     bool a_withAltSetting = false, size_t a_from = 0);

// A DFU boot-program device on a fake bus, scanned and turned into a
// DfuDevice through findDfuDevices. Tests script its replies.
class DfuDeviceFixture : public ::testing::Test
{
protected:
    explicit DfuDeviceFixture(const usbfake::DfuDeviceLayout& a_layout = usbfake::DfuDeviceLayout());

    // Answers from the script in order; every transfer also counts into
    // inactiveSends when its unit's alternate setting was not the active
    // one of its interface.
    void script(std::deque<usbfake::ScriptedReply> a_replies);
    void answerWith(usbfake::ControlHandler a_handler);
    qx_usb::dfu::DfuDevice& dfu()
    {
        return devices.front();
    }
    // The transfers since the last call, described with their alternate
    // setting.
    std::vector<std::string> takeTransfers();

    std::shared_ptr<usbfake::FakeBus> bus = std::make_shared<usbfake::FakeBus>();
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> fabSet = usbfake::makeDfuFabSet();
    qx_usb::UsbFilter filter;
    std::shared_ptr<usbfake::FakeUsbDevice> fake;
    std::list<qx_usb::dfu::DfuDevice> devices;
    int inactiveSends = 0;

private:
    size_t m_taken = 0;
};

} // namespace dfutest

#endif
