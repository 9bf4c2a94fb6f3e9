/*
 * Connects the simulated device to a fake bus and lets tests scan it, pick its DFU devices and
 * read its request log in portions.
 */
#include "dfu_sim_fixture.h"

#include "usb/dfu/find_dfu_devices.h"
#include "usb/dfu_cic/session_key.h"

namespace dfutest
{

NDfuSim::CDfuSimConfig SimDfuFixture::defaultConfig()
{
    NDfuSim::CDfuSimConfig config;
    config.m_strSessionKey = qx_usb::dfu_cic::defaultSessionKey();
    return config;
}

// The bridge needs the simulator and the bus, which the declaration order in the class builds
// first.
SimDfuFixture::SimDfuFixture() : sim(defaultConfig(), NDfuSim::E_MODE_BOOT, 5), bridge(bus, sim)
{
}

std::list<qx_usb::dfu::DfuDevice> SimDfuFixture::find()
{
    // A new filter for every scan, as the callers make one per search.
    filter = std::make_unique<qx_usb::UsbFilter>();
    filter->scan(new usbfake::FakeHost(fabSet.get(), bus), 0x0407);
    std::list<qx_usb::dfu::DfuDevice> devices;
    qx_usb::dfu::findDfuDevices(*filter, devices);
    return devices;
}

qx_usb::dfu::DfuDevice SimDfuFixture::findOne()
{
    std::list<qx_usb::dfu::DfuDevice> devices = find();
    EXPECT_EQ(devices.size(), 1u);
    // An empty scan gives a default device, because front() on an empty list is undefined.
    return devices.empty() ? qx_usb::dfu::DfuDevice() : devices.front();
}

std::vector<std::string> SimDfuFixture::takeRequests()
{
    const std::vector<std::string> log = sim.requestLog();
    // The minimum keeps the start inside a log that has become shorter.
    std::vector<std::string> taken(log.begin() + static_cast<std::ptrdiff_t>(std::min(m_taken, log.size())),
                                   log.end());
    m_taken = log.size();
    return taken;
}

} // namespace dfutest
