#ifndef QFT_TESTS_USBMOCK_DESCRIPTORS_H
#define QFT_TESTS_USBMOCK_DESCRIPTORS_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NUsbMock
{

struct CSetupPacket;
struct CTransferResult;

// A simulated device described declaratively; buildDescriptors() turns it
// into the bytes a kernel shows in the sysfs "descriptors" attribute.

struct CEndpointDescription
{
    std::uint8_t m_ui8Address = 0x81;
    std::uint8_t m_ui8Attributes = 0x02; // bulk
    std::uint16_t m_ui16MaxPacketSize = 64;
    std::uint8_t m_ui8Interval = 0;
    std::vector<std::uint8_t> m_oExtra; // class-specific bytes after it
};

// One alternate setting of one interface.
struct CInterfaceDescription
{
    std::uint8_t m_ui8Number = 0;
    std::uint8_t m_ui8AlternateSetting = 0;
    std::uint8_t m_ui8Class = 0xFF;
    std::uint8_t m_ui8SubClass = 0;
    std::uint8_t m_ui8Protocol = 0;
    std::uint8_t m_ui8StringIndex = 0;
    // Class-specific descriptors (e.g. a DFU functional descriptor) that
    // follow the interface descriptor; libusb hands them out as its extra
    // bytes.
    std::vector<std::uint8_t> m_oExtra;
    std::vector<CEndpointDescription> m_oEndpoints;
};

struct CConfigurationDescription
{
    std::uint8_t m_ui8Value = 1;
    std::uint8_t m_ui8StringIndex = 0;
    std::uint8_t m_ui8Attributes = 0x80; // bus powered
    std::uint8_t m_ui8MaxPower = 50;     // in 2 mA units
    std::vector<std::uint8_t> m_oExtra;  // after the configuration descriptor
    // Every alternate setting of every interface, in descriptor order.
    std::vector<CInterfaceDescription> m_oInterfaces;
};

struct CDeviceDescription
{
    std::uint16_t m_ui16UsbVersion = 0x0200;
    std::uint8_t m_ui8Class = 0;
    std::uint8_t m_ui8SubClass = 0;
    std::uint8_t m_ui8Protocol = 0;
    std::uint8_t m_ui8MaxPacketSize0 = 64;
    std::uint16_t m_ui16VendorId = 0;
    std::uint16_t m_ui16ProductId = 0;
    std::uint16_t m_ui16DeviceVersion = 0x0100;
    std::uint8_t m_ui8ManufacturerIndex = 0;
    std::uint8_t m_ui8ProductIndex = 0;
    std::uint8_t m_ui8SerialNumberIndex = 0;
    std::vector<CConfigurationDescription> m_oConfigurations;
};

// The 18-byte device descriptor.
std::vector<std::uint8_t> buildDeviceDescriptor(const CDeviceDescription& a_oDevice);

// One full configuration: configuration descriptor with wTotalLength and
// bNumInterfaces filled in, then interfaces, their extra bytes and endpoints.
std::vector<std::uint8_t> buildConfigurationDescriptor(const CConfigurationDescription& a_oConfiguration);

// Device descriptor followed by every full configuration.
std::vector<std::uint8_t> buildDescriptors(const CDeviceDescription& a_oDevice);

// DFU functional descriptor (type 0x21, 9 bytes).
std::vector<std::uint8_t> buildDfuFunctionalDescriptor(std::uint8_t a_ui8Attributes,
                                                       std::uint16_t a_ui16DetachTimeOutMs,
                                                       std::uint16_t a_ui16TransferSize,
                                                       std::uint16_t a_ui16DfuVersion = 0x011A);

// String descriptor (type 3) of a UTF-16 text; texts longer than a
// descriptor can hold are cut at 126 code units.
std::vector<std::uint8_t> buildStringDescriptor(const std::u16string& a_strText);

// String descriptor 0: the language ids the device offers.
std::vector<std::uint8_t> buildLanguageIdsDescriptor(const std::vector<std::uint16_t>& a_oLanguageIds);

// What a descriptor blob holds, read with every length checked.
struct CDescriptorLayout
{
    std::uint8_t m_ui8NumConfigurations = 0;
    // configuration value -> interface number -> alternate settings
    std::map<std::uint8_t, std::map<std::uint8_t, std::vector<std::uint8_t>>> m_oConfigurations;
    // configuration descriptors by index, as GET_DESCRIPTOR(CONFIG, index) answers
    std::vector<std::vector<std::uint8_t>> m_oConfigurationBlobs;

    bool hasConfiguration(std::uint8_t a_ui8Value) const;
    bool hasInterface(std::uint8_t a_ui8Configuration, std::uint8_t a_ui8Interface) const;
    bool hasAlternateSetting(std::uint8_t a_ui8Configuration, std::uint8_t a_ui8Interface,
                             std::uint8_t a_ui8AlternateSetting) const;
};

// False (and a_oLayout untouched) when the blob is not a device descriptor
// followed by bNumConfigurations well-formed configurations.
bool parseDescriptors(const std::vector<std::uint8_t>& a_oBlob, CDescriptorLayout& a_oLayout);

// The standard GET_DESCRIPTOR requests of a simulated device: device and
// configuration descriptors from its blob, and its string table.
class CDescriptorTable
{
public:
    CDescriptorTable() = default;
    explicit CDescriptorTable(std::vector<std::uint8_t> a_oDescriptors);

    void setDescriptors(std::vector<std::uint8_t> a_oDescriptors);
    // String a_ui8Index in language a_ui16LanguageId. Without an explicit
    // setLanguageIds() the languages of the table's strings are offered.
    void setString(std::uint8_t a_ui8Index, const std::u16string& a_strText,
                   std::uint16_t a_ui16LanguageId = 0x0409);
    void setLanguageIds(const std::vector<std::uint16_t>& a_oLanguageIds);

    // True when a_oSetup is a standard GET_DESCRIPTOR to the device; then
    // a_oResult holds the answer (a stall for unknown descriptors) and
    // a_pui8Data its bytes, cut to wLength.
    bool answer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data, CTransferResult& a_oResult) const;

private:
    std::vector<std::uint8_t> m_oDescriptors;
    std::map<std::pair<std::uint8_t, std::uint16_t>, std::u16string> m_oStrings;
    std::vector<std::uint16_t> m_oLanguageIds;
    bool m_bExplicitLanguages = false;
};

} // namespace NUsbMock

#endif
