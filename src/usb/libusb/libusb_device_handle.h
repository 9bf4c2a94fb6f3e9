#ifndef QFT_USB_LIBUSB_LIBUSB_DEVICE_HANDLE_H
#define QFT_USB_LIBUSB_LIBUSB_DEVICE_HANDLE_H

#include "usb/libusb/libusb_context_ref.h"

#include <QSharedPointer>

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

// The open handle of one device, shared by the device object and by every
// configuration, interface, unit, endpoint and factory init data made from
// it: the device stays open, and its libusb context alive, while any of
// them lives.
class LibUsbDeviceHandle
{
public:
    // Takes a reference on the device and opens it; a failed open leaves
    // the handle empty.
    LibUsbDeviceHandle(const LibUsbContextRef& a_context, libusb_device* a_device);
    LibUsbDeviceHandle(const LibUsbDeviceHandle&) = delete;
    LibUsbDeviceHandle& operator=(const LibUsbDeviceHandle&) = delete;
    ~LibUsbDeviceHandle();

    libusb_device_handle* handle() const
    {
        return m_handle;
    }
    libusb_device* device() const
    {
        return m_device;
    }
    const LibUsbContextRef& context() const
    {
        return m_context;
    }

private:
    // Declared first, so that it is given back last.
    LibUsbContextRef m_context;
    libusb_device* m_device = nullptr;
    libusb_device_handle* m_handle = nullptr;
};

// The open libusb handle behind a_handle; none when a_handle is empty or
// its device could not be opened.
inline libusb_device_handle* rawHandle(const QSharedPointer<LibUsbDeviceHandle>& a_handle)
{
    return a_handle.isNull() ? nullptr : a_handle->handle();
}

// A stand-alone open handle that takes no reference on its device.
class LibUsbHandle
{
public:
    LibUsbHandle() = default;
    // Opens the device; handle() is empty when that failed. The device
    // must belong to a_context.
    LibUsbHandle(const LibUsbContextRef& a_context, libusb_device* a_device);
    LibUsbHandle(const LibUsbHandle&) = delete;
    LibUsbHandle& operator=(const LibUsbHandle&) = delete;
    ~LibUsbHandle();

    // Closes a handle already open, then opens the device; libusb_open's
    // result.
    int open(const LibUsbContextRef& a_context, libusb_device* a_device);

    libusb_device_handle* handle() const
    {
        return m_handle;
    }

private:
    void close();

    LibUsbContextRef m_context;
    libusb_device_handle* m_handle = nullptr;
};

} // namespace libusb
} // namespace qx_usb

#endif
