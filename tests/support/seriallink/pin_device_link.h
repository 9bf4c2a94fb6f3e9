#ifndef QFT_TESTS_SERIALLINK_PIN_DEVICE_LINK_H
#define QFT_TESTS_SERIALLINK_PIN_DEVICE_LINK_H

#include "link_fixture.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/sim_pin_device.h"
#include "serialsim/simulated_device.h"

namespace NSerialTest
{

// A simulated device with PIN access control behind a real
// pseudo-terminal, and the program's data channel connected to it: the
// road the access handler's bridges take. The members are declared in the
// order that lets the destructor close the link before the device side
// goes.
//
// The device starts with access control on, at level 0, and with the PINs
// of pinFor(): Operator 4 digits, Service 4 digits, Master 6 digits.
class CPinDeviceLink
{
public:
    static constexpr std::uint32_t OPERATOR_PIN = 1234;
    static constexpr std::uint32_t SERVICE_PIN = 4711;
    static constexpr std::uint32_t MASTER_PIN = 20817;
    static constexpr std::uint8_t OPERATOR_LENGTH = 4;
    static constexpr std::uint8_t SERVICE_LENGTH = 4;
    static constexpr std::uint8_t MASTER_LENGTH = 6;

    CPinDeviceLink();
    ~CPinDeviceLink();
    CPinDeviceLink(const CPinDeviceLink&) = delete;
    CPinDeviceLink& operator=(const CPinDeviceLink&) = delete;

    // Opens the link (at 9600 baud: the rate does not matter on a pty) and
    // attaches the data channel; false when that fails.
    bool open();
    void close();

    NSerialSim::CSimulatedDevice& device() { return m_oDevice; }
    NSerialSim::CSimDataChannel& data() { return m_oData; }
    NSerialSim::CSimPinDevice& pins() { return m_oPins; }
    const NSerialSim::CSimDataChannel& data() const { return m_oData; }
    const NSerialSim::CSimPinDevice& pins() const { return m_oPins; }

    // The data-channel frames received, status requests left out.
    std::vector<NSerialSim::SDataFrame> commandFrames() const;

private:
    NSerialSim::CSimulatedDevice m_oDevice;
    NSerialSim::CSimDataChannel m_oData {m_oDevice};
    NSerialSim::CSimPinDevice m_oPins {m_oDevice, m_oData};
    CLinkRunner m_oRunner;
};

} // namespace NSerialTest

#endif
