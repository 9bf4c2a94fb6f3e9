/*
 * Declares the libusb form of an endpoint, which pairs a shared device handle with a borrowed
 * endpoint descriptor.
 */
#ifndef QFT_USB_LIBUSB_LIBUSB_ENDPOINT_H
#define QFT_USB_LIBUSB_LIBUSB_ENDPOINT_H

#include "usb/interfaces/usb_endpoint_if.h"

#include <QSharedPointer>

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

class LibUsbEndpoint : public qx_usb::interfaces::UsbEndpointIf
{
public:
    LibUsbEndpoint(const QSharedPointer<LibUsbDeviceHandle>& a_handle, const libusb_endpoint_descriptor* a_endpoint);
    ~LibUsbEndpoint() override;

    int readDescriptor() override;

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    // Not freed here: it points into libusb's descriptor data, which must still exist when
    // readDescriptor runs.
    const libusb_endpoint_descriptor* m_endpoint;
};

} // namespace libusb
} // namespace qx_usb

#endif
