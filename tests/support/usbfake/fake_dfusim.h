#ifndef QFT_TESTS_USBFAKE_FAKE_DFUSIM_H
#define QFT_TESTS_USBFAKE_FAKE_DFUSIM_H

// Puts a simulated DFU device (NDfuSim::CDfuSimDevice) on a fake bus: the
// fake device's descriptors are the simulator's, and every control
// transfer, alternate-setting and configuration change, string request and
// reset of its tree goes to the simulator as the device would see it on the
// wire (the transfer itself does not say which alternate setting sent it:
// the device uses the one last selected). When the simulator restarts under
// a new bus address the old fake device leaves the bus and a new one comes
// with the next scan; tree objects of the old one then get
// LIBUSB_ERROR_NO_DEVICE from the simulator.

#include "usbfake/fake_tree.h"

#include "dfusim/sim_device.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace usbfake
{

// The device of a descriptor set as a transport serves it: the device
// descriptor followed by the whole configurations. Lengths are checked;
// what does not fit is left out.
DeviceSpec specFromDescriptors(const std::vector<uint8_t>& a_descriptors);

class FakeDfuSimBridge
{
public:
    // The bridge calls sync before every listing of the bus; it must live
    // as long as scans run over the bus, and the simulator as long as any
    // tree object read from it.
    FakeDfuSimBridge(std::shared_ptr<FakeBus> a_bus, NDfuSim::CDfuSimDevice& a_sim);
    FakeDfuSimBridge(const FakeDfuSimBridge&) = delete;
    FakeDfuSimBridge& operator=(const FakeDfuSimBridge&) = delete;
    ~FakeDfuSimBridge();

    // Lets the simulator's time pass, then shows its present connection on
    // the bus: the fake device of an ended connection is unplugged, one for
    // a new connection is plugged in.
    void sync();

    // The fake device of the present connection; none while the simulator
    // is absent.
    const std::shared_ptr<FakeUsbDevice>& current() const
    {
        return m_current;
    }

private:
    std::shared_ptr<FakeUsbDevice> plugIn();

    std::shared_ptr<FakeBus> m_bus;
    NDfuSim::CDfuSimDevice& m_sim;
    std::shared_ptr<FakeUsbDevice> m_current;
    uint32_t m_connection = 0;
};

} // namespace usbfake

#endif
