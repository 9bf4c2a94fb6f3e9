#include "usb/libusb/libusb_host.h"

#include "usb/libusb/libusb_host_controller.h"

namespace qx_usb
{
namespace libusb
{

LibUsbHost::LibUsbHost(qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet) : UsbHostIf(a_fabSet)
{
}

LibUsbHost::~LibUsbHost()
{
    // The controller's device list belongs to the context: it goes first.
    controller.reset();
    m_context.release();
}

int LibUsbHost::close()
{
    m_context.release();
    return 0;
}

qx_usb::interfaces::UsbHostControllerIf* LibUsbHost::createHostController()
{
    return new LibUsbHostController(fabSet, m_context);
}

int LibUsbHost::open(qx_usb::UsbFilter& a_filter)
{
    (void)a_filter;
    return m_context.acquire();
}

} // namespace libusb
} // namespace qx_usb
