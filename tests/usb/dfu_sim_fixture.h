#ifndef QFT_TESTS_USB_DFU_SIM_FIXTURE_H
#define QFT_TESTS_USB_DFU_SIM_FIXTURE_H

#include "usb/dfu/dfu_device.h"
#include "usb/usb_filter.h"
#include "usbfake/fake_dfu.h"
#include "usbfake/fake_dfusim.h"

#include "dfusim/sim_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace dfutest
{

// The simulated DFU device on a fake bus, scanned through the real tree
// readers and the DFU fake factories.
class SimDfuFixture : public ::testing::Test
{
protected:
    SimDfuFixture();

    static NDfuSim::CDfuSimConfig defaultConfig();

    // A new scan of the bus and the DFU devices found in it.
    std::list<qx_usb::dfu::DfuDevice> find();
    // The one DFU device of a new scan.
    qx_usb::dfu::DfuDevice findOne();
    // The simulator's requests since the last call.
    std::vector<std::string> takeRequests();

    // Declared first: every tree object read from it goes before it.
    NDfuSim::CDfuSimDevice sim;
    std::shared_ptr<usbfake::FakeBus> bus = std::make_shared<usbfake::FakeBus>();
    usbfake::FakeDfuSimBridge bridge;
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> fabSet = usbfake::makeDfuFabSet();
    std::unique_ptr<qx_usb::UsbFilter> filter;

private:
    size_t m_taken = 0;
};

} // namespace dfutest

#endif
