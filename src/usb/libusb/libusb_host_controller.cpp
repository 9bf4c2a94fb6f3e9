/*
 * Lists the bus once, in the constructor, and then makes devices from that fixed list by index.
 * The context, the handle and the device are built on each other in that order.
 */
#include "usb/libusb/libusb_host_controller.h"

#include "usb/libusb/libusb_device.h"
#include "usb/libusb/libusb_device_handle.h"

#include <QSharedPointer>

namespace qx_usb
{
namespace libusb
{

LibUsbHostController::LibUsbHostController(qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet,
                                           const LibUsbContextRef& a_context)
    : m_fabSet(a_fabSet), m_context(a_context)
{
    m_deviceList.refresh(m_context);
}

LibUsbHostController::~LibUsbHostController() = default;

int LibUsbHostController::refresh()
{
    return 0;
}

uint16_t LibUsbHostController::deviceCount()
{
    return m_deviceList.size();
}

qx_usb::interfaces::UsbDeviceIf* LibUsbHostController::createDevice(uint16_t a_index)
{
    if (a_index >= m_deviceList.size())
    {
        return nullptr;
    }
    QSharedPointer<LibUsbDeviceHandle> handle(new LibUsbDeviceHandle(m_context, m_deviceList.data()[a_index]));
    // Without an open handle there is no device to offer; the shared pointer deletes the handle
    // record on this return.
    if (handle->handle() == nullptr)
    {
        return nullptr;
    }
    return new LibUsbDevice(handle, m_fabSet);
}

} // namespace libusb
} // namespace qx_usb
