#ifndef QFT_USB_INTERFACES_USB_HOST_CONTROLLER_IF_H
#define QFT_USB_INTERFACES_USB_HOST_CONTROLLER_IF_H

#include <cstdint>

namespace qx_usb
{
namespace interfaces
{

class UsbDeviceIf;

// The bus of a host: lists the devices on it. Operations return 0 for
// success or a negative UsbError (usb_error.h).
class UsbHostControllerIf
{
public:
    UsbHostControllerIf() = default;
    UsbHostControllerIf(const UsbHostControllerIf&) = delete;
    UsbHostControllerIf& operator=(const UsbHostControllerIf&) = delete;

    virtual ~UsbHostControllerIf() = default;
    // Lists the devices on the bus anew.
    virtual int refresh() = 0;
    virtual uint16_t deviceCount() = 0;
    // A new device the caller owns; none when the index is not below
    // deviceCount or the device cannot be opened. Its descriptors are not
    // read yet.
    virtual UsbDeviceIf* createDevice(uint16_t a_index) = 0;
};

} // namespace interfaces
} // namespace qx_usb

#endif
