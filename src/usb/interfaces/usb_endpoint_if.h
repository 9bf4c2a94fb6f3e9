#ifndef QFT_USB_INTERFACES_USB_ENDPOINT_IF_H
#define QFT_USB_INTERFACES_USB_ENDPOINT_IF_H

#include "usb/descriptors/endpoint_descriptor.h"

namespace qx_usb
{
namespace interfaces
{

class UsbEndpointIf
{
public:
    UsbEndpointIf() = default;
    UsbEndpointIf(const UsbEndpointIf&) = delete;
    UsbEndpointIf& operator=(const UsbEndpointIf&) = delete;

    virtual ~UsbEndpointIf() = default;
    // Fills the descriptor: 0, or non-zero when it could not be read.
    virtual int readDescriptor() = 0;

    // True when the endpoint could NOT be read.
    bool read()
    {
        return readDescriptor() != 0;
    }

    qx_usb::descriptors::EndpointDescriptor descriptor;
};

} // namespace interfaces
} // namespace qx_usb

#endif
