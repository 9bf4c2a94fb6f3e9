/*
 * Lets a USB filter test one property of a device against a fixed value. The getter is a template
 * argument, so each property gives its own element type; match takes the device from the visitor
 * and leaves the comparison to the base class.
 */
#ifndef QFT_USB_INTERFACES_USB_FILTER_ELEMENT_USB_DEVICE_H
#define QFT_USB_INTERFACES_USB_FILTER_ELEMENT_USB_DEVICE_H

#include "usb/descriptors/usb_filter_element.h"
#include "usb/interfaces/usb_device_if.h"

#include <cstdint>

namespace qx_usb
{
namespace interfaces
{

uint8_t getUsbDeviceAddress(const UsbDeviceIf& a_device);

// Device element, e.g. UsbFilterElementUsbDeviceT<getUsbDeviceAddress>.
// Belongs in a filter's device groups.
template <auto GETTER>
class UsbFilterElementUsbDeviceT : public qx_usb::descriptors::detail::FilterElementBaseT<GETTER>
{
public:
    explicit UsbFilterElementUsbDeviceT(
        typename qx_usb::descriptors::detail::FilterElementBaseT<GETTER>::ValueType a_value)
        : qx_usb::descriptors::detail::FilterElementBaseT<GETTER>(a_value)
    {
        // The base depends on the template parameter, so its members are found only through this.
        this->enabled = 1;
    }

    bool match(qx_usb::descriptors::VisitorUsbFilter& a_visitor) const override
    {
        return this->matchObject(a_visitor.getValue_UsbDevice());
    }
    UsbFilterElementUsbDeviceT* clone() const override
    {
        // The caller owns the copy. Only the value is carried over; enabled starts at 1 again.
        return new UsbFilterElementUsbDeviceT(this->value);
    }
};

} // namespace interfaces
} // namespace qx_usb

#endif
