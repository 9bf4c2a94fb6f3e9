#ifndef QFT_USB_INTERFACES_USB_DEVICE_IF_H
#define QFT_USB_INTERFACES_USB_DEVICE_IF_H

#include "usb/descriptors/device_descriptor.h"
#include "usb/descriptors/string_descriptor.h"
#include "usb/interfaces/usb_configuration_if.h"

#include <QSharedPointer>

#include <cstdint>
#include <string>
#include <vector>

namespace qx_usb
{
namespace interfaces
{

class UsbInterfaceFabSet;

// A device on the bus. Operations return 0 for success or a negative
// UsbError (usb_error.h) unless said otherwise.
class UsbDeviceIf
{
public:
    explicit UsbDeviceIf(UsbInterfaceFabSet* a_fabSet) : fabSet(a_fabSet)
    {
    }
    UsbDeviceIf(const UsbDeviceIf&) = delete;
    UsbDeviceIf& operator=(const UsbDeviceIf&) = delete;

    // Resets the device on its bus.
    virtual int reset() = 0;
    virtual uint8_t getBusAddress() const = 0;
    virtual ~UsbDeviceIf() = default;
    virtual std::string getStringDescriptor(uint16_t a_languageId, uint8_t a_index) = 0;
    virtual int setStringDescriptor(uint16_t a_languageId, uint8_t a_index, const std::string& a_text) = 0;
    // Fills deviceDescriptor: 0, or non-zero with the descriptor left as it
    // was when the back end cannot give it.
    virtual int readDeviceDescriptor() = 0;
    // Fills languageIds. A device without language ids just has none: 0
    // with languageIds left empty, not a failure.
    virtual int getLanguageIds() = 0;
    virtual int readStrings(uint16_t a_languageId) = 0;
    // A configuration object for configuration index a_index, not yet read.
    virtual QSharedPointer<UsbConfigurationIf> createConfiguration(uint8_t a_index) = 0;

    // Falls back to language id 0 when the device does not offer the one
    // asked for; always 0.
    int checkLanguageId();

    // 0 when the whole device was read, 1 when not.
    int read();
    int readConfigurations();

    // Position = configuration index while read; a filter may prune it.
    std::vector<QSharedPointer<UsbConfigurationIf>> configurations;
    qx_usb::descriptors::DeviceDescriptor deviceDescriptor;
    qx_usb::descriptors::StringDescriptorZero languageIds;
    // Only used while a scan reads the tree.
    UsbInterfaceFabSet* fabSet;
    // Language of the device's texts; set by the scan.
    uint16_t languageId = 0;
};

} // namespace interfaces
} // namespace qx_usb

#endif
