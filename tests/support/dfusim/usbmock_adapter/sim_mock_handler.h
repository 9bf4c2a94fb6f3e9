#ifndef QFT_TESTS_DFUSIM_USBMOCK_ADAPTER_SIM_MOCK_HANDLER_H
#define QFT_TESTS_DFUSIM_USBMOCK_ADAPTER_SIM_MOCK_HANDLER_H

// Puts a simulated DFU device into a umockdev test bed, for tests against
// the real libusb: the bed's device node answers with the simulator, and
// each restart of the simulator becomes an unplug and a plug under the new
// address with the descriptors of the new mode (only the unplug for a
// device that leaves for good).

#include "dfusim/sim_device.h"
#include "usbmock/test_bed.h"

#include <cstdint>
#include <deque>
#include <mutex>

namespace NDfuSim
{

class CDfuSimMockHandler : public NUsbMock::CDeviceHandler
{
public:
    // The restart the tests were written against: the constructor raises
    // the simulator's absent time to a_ui32MinAbsentMs, MIN_ABSENT_MS unless
    // a test of a fast restart asks for less. Once the simulator announces
    // a restart, requests reach it only under the connection the bed's
    // present node stands for, so a node that the bed's thread takes away
    // late (on a loaded machine) never reaches the device under its next
    // mode. A node the test plugs itself serves any connection.
    static constexpr std::uint32_t MIN_ABSENT_MS = 100;

    explicit CDfuSimMockHandler(CDfuSimDevice& a_roDevice, std::uint32_t a_ui32MinAbsentMs = MIN_ABSENT_MS);
    ~CDfuSimMockHandler() override;

    // Plugs the simulator in as it is now: its descriptors and bus address.
    NUsbMock::CMockDeviceSettings settings(std::uint8_t a_ui8Bus = 1) const;

    NUsbMock::CTransferResult controlTransfer(const NUsbMock::CSetupPacket& a_roSetup,
                                              std::uint8_t* a_pui8Data) override;
    int onSetInterface(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting) override;
    int onSetConfiguration(std::uint8_t a_ui8Configuration) override;
    int onReset() override;
    void onPlugged() override;
    void onTransferGivenUp() override;

private:
    void onReenumeration(const CReenumeration& a_roNote);
    std::uint32_t nodeConnection() const;
    CSelection nodeSelection() const;

    CDfuSimDevice& m_roDevice;
    mutable std::mutex m_oMutex;
    // The simulator's connection behind the bed's present node
    // (ANY_CONNECTION for a node the test plugged), and those of the
    // restarts whose plug the bed has still to make, in order.
    std::uint32_t m_ui32NodeConnection = ANY_CONNECTION;
    std::deque<std::uint32_t> m_oPlugsDue;
};

} // namespace NDfuSim

#endif
