#ifndef QFT_USB_DESCRIPTORS_ENDPOINT_DESCRIPTOR_H
#define QFT_USB_DESCRIPTORS_ENDPOINT_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>

namespace qx_usb
{
namespace descriptors
{

// Holds the seven bytes of a standard endpoint descriptor; the length value
// 9 leaves room for the two bytes of an audio endpoint.
class EndpointDescriptor : public DescriptorBaseT<5, 9>
{
public:
    EndpointDescriptor() = default;
    EndpointDescriptor(const EndpointDescriptor&) = default;
    EndpointDescriptor& operator=(const EndpointDescriptor&) = default;

    uint8_t bEndpointAddress = 0;
    uint8_t bmAttributes = 0;
    uint16_t wMaxPacketSize = 0;
    uint8_t bInterval = 0;
};

} // namespace descriptors
} // namespace qx_usb

#endif
