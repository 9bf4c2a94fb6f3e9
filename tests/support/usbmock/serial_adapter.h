#ifndef QFT_TESTS_USBMOCK_SERIAL_ADAPTER_H
#define QFT_TESTS_USBMOCK_SERIAL_ADAPTER_H

#include <cstdint>
#include <memory>
#include <string>

#include "usbmock/descriptors.h"
#include "usbmock/device_handler.h"
#include "usbmock/test_bed.h"

namespace NUsbMock
{

// A USB serial adapter on the bus: one vendor-specific interface with two
// bulk endpoints, manufacturer and product strings. It answers the standard
// descriptor requests and stalls everything else, so a bus scan reads it
// and passes it by.
class CSerialAdapterHandler : public CDeviceHandler
{
public:
    CSerialAdapterHandler(const std::u16string& a_strManufacturer, std::uint16_t a_ui16VendorId,
                          std::uint16_t a_ui16ProductId);

    const std::vector<std::uint8_t>& descriptors() const { return m_oDescriptors; }
    CTransferResult controlTransfer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data) override;

private:
    std::vector<std::uint8_t> m_oDescriptors;
    CDescriptorTable m_oTable;
};

// One adapter plugged in: its USB device and its tty.
struct CSerialAdapter
{
    int m_iDevice = -1;
    // The pty master the test plays the device on; -1 when plugging failed.
    int m_iMaster = -1;
    // What QSerialPortInfo::portName gives ("ttyUSB0").
    std::string m_strPortName;
    std::shared_ptr<CSerialAdapterHandler> m_poHandler;
};

// Plugs an adapter in at a_ui8Bus / a_ui8Address whose USB manufacturer
// string and udev manufacturer are a_oPort.m_strManufacturer.
CSerialAdapter addSerialAdapter(CUsbTestBed& a_roBed, std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address,
                                const CSerialPortSettings& a_oPort);

} // namespace NUsbMock

#endif
