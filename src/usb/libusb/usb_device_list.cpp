#include "usb/libusb/usb_device_list.h"

#include "usb/libusb/libusb_context_ref.h"

namespace qx_usb
{
namespace libusb
{

UsbDeviceList::~UsbDeviceList()
{
    clear();
}

uint16_t UsbDeviceList::refresh(const LibUsbContextRef& a_context)
{
    return list(a_context) < 0 ? 0 : m_count;
}

int UsbDeviceList::list(const LibUsbContextRef& a_context)
{
    clear();
    if (a_context.isEmpty())
    {
        return LIBUSB_ERROR_INVALID_PARAM;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(a_context.context(), &list);
    if (count < 0)
    {
        return static_cast<int>(count);
    }
    m_list = list;
    // A bus holds at most 127 devices per bus number; more than 65535 in all
    // cannot be counted, and the rest of the list is simply not offered.
    m_count = count > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(count);
    return m_count;
}

void UsbDeviceList::clear()
{
    if (m_list != nullptr)
    {
        // Every scan lists the bus anew: the list's references go back with
        // it, or each scan would leak the devices it saw.
        libusb_free_device_list(m_list, 1);
    }
    m_list = nullptr;
    m_count = 0;
}

} // namespace libusb
} // namespace qx_usb
