#ifndef QFT_USB_LIBUSB_LIBUSB_BUS_RESET_H
#define QFT_USB_LIBUSB_LIBUSB_BUS_RESET_H

#include "usb/requests/bus_reset.h"

#include <QSharedPointer>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

// Resets the handle's device on its bus.
class LibUsbBusReset : private qx_usb::requests::BusReset
{
public:
    explicit LibUsbBusReset(const QSharedPointer<LibUsbDeviceHandle>& a_handle);
    ~LibUsbBusReset() override;

    // libusb's result.
    int reset() override;

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
};

} // namespace libusb
} // namespace qx_usb

#endif
