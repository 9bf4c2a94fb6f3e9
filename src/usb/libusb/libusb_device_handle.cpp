/*
 * Pairs each successful libusb_open with a libusb_close and holds a context reference meanwhile.
 * LibUsbDeviceHandle opens once, in its constructor, while LibUsbHandle can be opened again.
 */
#include "usb/libusb/libusb_device_handle.h"

#include "usb/usb_error.h"

namespace qx_usb
{
namespace libusb
{

LibUsbDeviceHandle::LibUsbDeviceHandle(const LibUsbContextRef& a_context, libusb_device* a_device)
    : m_context(a_context), m_device(a_device)
{
    if (m_device == nullptr || m_context.isEmpty())
    {
        // Tells the destructor that no device reference was taken.
        m_device = nullptr;
        return;
    }
    libusb_ref_device(m_device);
    if (libusb_open(m_device, &m_handle) != 0)
    {
        // The device reference stays, so device() still serves calls that need no open handle.
        m_handle = nullptr;
    }
}

LibUsbDeviceHandle::~LibUsbDeviceHandle()
{
    if (m_device != nullptr)
    {
        // The open handle holds a reference of its own until it is closed.
        libusb_unref_device(m_device);
    }
    if (m_handle != nullptr)
    {
        libusb_close(m_handle);
    }
}

LibUsbHandle::LibUsbHandle(const LibUsbContextRef& a_context, libusb_device* a_device)
{
    open(a_context, a_device);
}

LibUsbHandle::~LibUsbHandle()
{
    close();
}

int LibUsbHandle::open(const LibUsbContextRef& a_context, libusb_device* a_device)
{
    // Runs before the arguments are checked, so even a refused call leaves the old handle closed.
    close();
    if (a_device == nullptr || a_context.isEmpty())
    {
        return UsbErrorInvalidParam;
    }
    // Keeps the context for as long as the handle is open.
    m_context = a_context;
    const int result = libusb_open(a_device, &m_handle);
    if (result != 0)
    {
        m_handle = nullptr;
        m_context.release();
    }
    return result;
}

void LibUsbHandle::close()
{
    if (m_handle != nullptr)
    {
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    // Must follow libusb_close, as giving back the last reference ends the context.
    m_context.release();
}

} // namespace libusb
} // namespace qx_usb
