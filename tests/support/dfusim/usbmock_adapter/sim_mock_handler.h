#ifndef QFT_TESTS_DFUSIM_USBMOCK_ADAPTER_SIM_MOCK_HANDLER_H
#define QFT_TESTS_DFUSIM_USBMOCK_ADAPTER_SIM_MOCK_HANDLER_H

// Puts a simulated DFU device into a umockdev test bed, for tests against
// the real libusb: the bed's device node answers with the simulator, and
// each restart of the simulator becomes an unplug and a plug under the new
// address with the descriptors of the new mode.

#include "dfusim/sim_device.h"
#include "usbmock/test_bed.h"

#include <cstdint>

namespace NDfuSim
{

class CDfuSimMockHandler : public NUsbMock::CDeviceHandler
{
public:
    // Restarts leave the device absent for at least MIN_ABSENT_MS, so that
    // the bed has taken the old node away before the new connection
    // answers (a handle on the old node would otherwise reach the device
    // under its new mode); the constructor raises the simulator's absent
    // time to it. The bed's thread runs late on a loaded machine: the
    // margin covers that.
    static constexpr std::uint32_t MIN_ABSENT_MS = 100;

    explicit CDfuSimMockHandler(CDfuSimDevice& a_roDevice);
    ~CDfuSimMockHandler() override;

    // Plugs the simulator in as it is now: its descriptors and bus address.
    NUsbMock::CMockDeviceSettings settings(std::uint8_t a_ui8Bus = 1) const;

    NUsbMock::CTransferResult controlTransfer(const NUsbMock::CSetupPacket& a_roSetup,
                                              std::uint8_t* a_pui8Data) override;
    int onSetInterface(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting) override;
    int onSetConfiguration(std::uint8_t a_ui8Configuration) override;
    int onReset() override;

private:
    void onReenumeration(const CReenumeration& a_roNote);

    CDfuSimDevice& m_roDevice;
};

} // namespace NDfuSim

#endif
