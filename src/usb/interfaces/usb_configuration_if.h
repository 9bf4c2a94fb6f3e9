#ifndef QFT_USB_INTERFACES_USB_CONFIGURATION_IF_H
#define QFT_USB_INTERFACES_USB_CONFIGURATION_IF_H

#include "usb/descriptors/configuration_descriptor.h"
#include "usb/interfaces/usb_interface_if.h"

#include <QSharedPointer>

#include <cstdint>
#include <vector>

namespace qx_usb
{
namespace interfaces
{

class UsbInterfaceFabSet;

// Operations return 0 for success or a negative UsbError (usb_error.h)
// unless said otherwise.
class UsbConfigurationIf
{
public:
    explicit UsbConfigurationIf(UsbInterfaceFabSet* a_fabSet) : fabSet(a_fabSet)
    {
    }
    UsbConfigurationIf(const UsbConfigurationIf&) = delete;
    UsbConfigurationIf& operator=(const UsbConfigurationIf&) = delete;

    // Makes this configuration the device's active one; UsbErrorBusy while
    // an interface of the device is claimed.
    virtual int setConfiguration() = 0;
    virtual ~UsbConfigurationIf() = default;
    virtual int readDescriptor() = 0;
    virtual int readString(uint16_t a_languageId) = 0;
    // The interface made by the factory that the factory set chooses for
    // it; none when the index is not below bNumInterfaces or the descriptor
    // has not been read by readDescriptor.
    virtual QSharedPointer<UsbInterfaceIf> createInterface(uint8_t a_index) = 0;

    // 0 when the configuration was read, 1 when not.
    int read(uint16_t a_languageId);
    // Interfaces that cannot be made or read are left out; always 0.
    int readInterfaces(uint16_t a_languageId);

    // In index order while read; a filter may prune it afterwards, so a
    // position need not equal the interface number.
    std::vector<QSharedPointer<UsbInterfaceIf>> interfaces;
    qx_usb::descriptors::ConfigurationDescriptor descriptor;
    // Only used while a scan reads the tree.
    UsbInterfaceFabSet* fabSet;
};

} // namespace interfaces
} // namespace qx_usb

#endif
