/*
 * Simulates a USB serial adapter that answers descriptor requests and stalls every other control
 * transfer. The handler builds its descriptors and strings once, on construction;
 * addSerialAdapter() then registers it with the test bed and attaches a serial port to the
 * resulting device.
 */
#include "usbmock/serial_adapter.h"

namespace NUsbMock
{

namespace
{

// Each byte becomes one code unit, so a multi-byte UTF-8 character would come out as several wrong
// ones.
std::u16string toUtf16(const std::string& a_strText)
{
    // The tests' texts are ASCII.
    return std::u16string(a_strText.begin(), a_strText.end());
}

} // namespace

CSerialAdapterHandler::CSerialAdapterHandler(const std::u16string& a_strManufacturer, std::uint16_t a_ui16VendorId,
                                             std::uint16_t a_ui16ProductId)
{
    CDeviceDescription oDevice;
    oDevice.m_ui16VendorId = a_ui16VendorId;
    oDevice.m_ui16ProductId = a_ui16ProductId;
    // These indexes must match the setString() calls below; the serial number index stays 0, which
    // means no such string.
    oDevice.m_ui8ManufacturerIndex = 1;
    oDevice.m_ui8ProductIndex = 2;
    CInterfaceDescription oInterface;
    oInterface.m_ui8Class = 0xFF;
    // Two bulk endpoints of 64 bytes: 0x81 has bit 7 set and is IN endpoint 1, 0x02 is OUT
    // endpoint 2.
    oInterface.m_oEndpoints = {CEndpointDescription {0x81, 0x02, 64, 0, {}},
                               CEndpointDescription {0x02, 0x02, 64, 0, {}}};
    CConfigurationDescription oConfiguration;
    oConfiguration.m_oInterfaces.push_back(oInterface);
    oDevice.m_oConfigurations.push_back(oConfiguration);
    m_oDescriptors = buildDescriptors(oDevice);
    m_oTable.setDescriptors(m_oDescriptors);
    // Offered in the language the scan asks for, and in English.
    for (std::uint16_t ui16Language : {std::uint16_t(0x0407), std::uint16_t(0x0409)})
    {
        m_oTable.setString(1, a_strManufacturer, ui16Language);
        m_oTable.setString(2, u"USB Serial", ui16Language);
    }
}

CTransferResult CSerialAdapterHandler::controlTransfer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data)
{
    CTransferResult oResult;
    // True also covers an unknown descriptor, where oResult already holds the stall.
    if (m_oTable.answer(a_oSetup, a_pui8Data, oResult))
        return oResult;
    return CTransferResult::stall();
}

CSerialAdapter addSerialAdapter(CUsbTestBed& a_roBed, std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address,
                                const CSerialPortSettings& a_oPort)
{
    CSerialAdapter oAdapter;
    oAdapter.m_poHandler = std::make_shared<CSerialAdapterHandler>(toUtf16(a_oPort.m_strManufacturer),
                                                                   a_oPort.m_ui16VendorId, a_oPort.m_ui16ProductId);
    oAdapter.m_iDevice = a_roBed.addDevice(a_ui8Bus, a_ui8Address, oAdapter.m_poHandler->descriptors(), E_SPEED_FULL,
                                           oAdapter.m_poHandler);
    // Without a device index there is nothing to attach a port to; the caller must check
    // m_iDevice, as the handler is set even then.
    if (oAdapter.m_iDevice < 0)
        return oAdapter;
    oAdapter.m_iMaster = a_roBed.addSerialPort(oAdapter.m_iDevice, a_oPort);
    oAdapter.m_strPortName = a_oPort.m_strName;
    return oAdapter;
}

} // namespace NUsbMock
