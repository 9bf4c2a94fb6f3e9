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
    // Lists the bus anew and looks for this device there, by its bus number
    // and address: 1 while it is listed, 0 once it is not (it has left the
    // bus, whatever its open handle still answers), or a negative UsbError
    // when the bus could not be listed. A back end that cannot list the bus
    // keeps this one: UsbErrorNotSupported.
    virtual int isListedOnBus() const;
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
