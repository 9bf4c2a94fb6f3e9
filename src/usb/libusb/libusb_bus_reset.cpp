/*
 * Resets the device behind a shared handle through libusb. Without an open handle libusb is not
 * called and the result is UsbErrorNoDevice.
 */
#include "usb/libusb/libusb_bus_reset.h"

#include "usb/libusb/libusb_device_handle.h"
#include "usb/usb_error.h"

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

LibUsbBusReset::LibUsbBusReset(const QSharedPointer<LibUsbDeviceHandle>& a_handle) : m_handle(a_handle)
{
}

LibUsbBusReset::~LibUsbBusReset() = default;

int LibUsbBusReset::reset()
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle == nullptr)
    {
        return UsbErrorNoDevice;
    }
    return libusb_reset_device(handle);
}

} // namespace libusb
} // namespace qx_usb
