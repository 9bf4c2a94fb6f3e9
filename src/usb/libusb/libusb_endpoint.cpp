/*
 * Copies one endpoint descriptor held by libusb into the descriptor member of the endpoint
 * interface, field by field. Nothing is requested from the device.
 */
#include "usb/libusb/libusb_endpoint.h"

#include "usb/libusb/libusb_device_handle.h"

namespace qx_usb
{
namespace libusb
{

LibUsbEndpoint::LibUsbEndpoint(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                               const libusb_endpoint_descriptor* a_endpoint)
    : m_handle(a_handle), m_endpoint(a_endpoint)
{
}

LibUsbEndpoint::~LibUsbEndpoint() = default;

int LibUsbEndpoint::readDescriptor()
{
    // A null pointer gives 1 and leaves descriptor as it was, so callers check the result before
    // using the fields.
    if (m_endpoint == nullptr)
    {
        return 1;
    }
    descriptor.bLength = m_endpoint->bLength;
    descriptor.bDescriptorType = m_endpoint->bDescriptorType;
    descriptor.bEndpointAddress = m_endpoint->bEndpointAddress;
    descriptor.bmAttributes = m_endpoint->bmAttributes;
    descriptor.wMaxPacketSize = m_endpoint->wMaxPacketSize;
    descriptor.bInterval = m_endpoint->bInterval;
    return 0;
}

} // namespace libusb
} // namespace qx_usb
