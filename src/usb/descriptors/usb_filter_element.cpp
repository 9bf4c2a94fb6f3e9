/*
 * Supplies the parts of USB filtering that need no template: the visitor's throwing defaults, the
 * getters that read the compared values, and the test of a whole group.
 */
#include "usb/descriptors/usb_filter_element.h"

#include <stdexcept>

namespace qx_usb
{
namespace descriptors
{

const qx_usb::interfaces::UsbDeviceIf* VisitorUsbFilter::getValue_UsbDevice()
{
    throw std::runtime_error("VisitorUsbFilter::getValue_UsbDevice not implemented for usage!");
}

const DeviceDescriptor* VisitorUsbFilter::getValue_DeviceDescr()
{
    throw std::runtime_error("VisitorUsbFilter::getValue_DeviceDescr not implemented for usage!");
}

const InterfaceDescriptor* VisitorUsbFilter::getValue_InterfaceDescr()
{
    throw std::runtime_error("VisitorUsbFilter::getValue_InterfaceDescr not implemented for usage!");
}

// This getter and the next three are passed to the element templates as arguments; their return
// type becomes the type of the element's value.
uint16_t getVendorId(const DeviceDescriptor& a_descriptor)
{
    return a_descriptor.idVendor;
}

uint16_t getProductId(const DeviceDescriptor& a_descriptor)
{
    return a_descriptor.idProduct;
}

uint8_t getInterfaceClass(const InterfaceDescriptor& a_descriptor)
{
    return a_descriptor.bInterfaceClass;
}

uint8_t getInterfaceSubClass(const InterfaceDescriptor& a_descriptor)
{
    return a_descriptor.bInterfaceSubClass;
}

bool UsbFilterElementList::matches(VisitorUsbFilter& a_visitor) const
{
    for (const QSharedPointer<UsbFilterElement>& element : elements)
    {
        // A null element fails the group instead of being skipped. The first mismatch ends the
        // loop, so later elements do not query the visitor.
        if (element.isNull() || !element->match(a_visitor))
        {
            return false;
        }
    }
    return true;
}

} // namespace descriptors
} // namespace qx_usb
