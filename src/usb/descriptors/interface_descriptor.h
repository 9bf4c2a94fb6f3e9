#ifndef QFT_USB_DESCRIPTORS_INTERFACE_DESCRIPTOR_H
#define QFT_USB_DESCRIPTORS_INTERFACE_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>
#include <string>

namespace qx_usb
{
namespace descriptors
{

// One alternate setting of an interface. For a DfuSe unit the text is the
// memory layout.
class InterfaceDescriptor : public DescriptorBaseT<4, 9>
{
public:
    InterfaceDescriptor() = default;
    InterfaceDescriptor(const InterfaceDescriptor&) = default;
    InterfaceDescriptor& operator=(const InterfaceDescriptor&) = default;

    uint8_t bInterfaceNumber = 0;
    uint8_t bAlternateSetting = 0;
    uint8_t bNumEndpoints = 0;
    uint8_t bInterfaceClass = 0;
    uint8_t bInterfaceSubClass = 0;
    uint8_t bInterfaceProtocol = 0;
    uint8_t iInterface = 0;
    std::string interfaceText;
};

} // namespace descriptors
} // namespace qx_usb

#endif
