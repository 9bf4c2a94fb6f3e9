#ifndef QFT_USB_LIBUSB_LIBUSB_HOST_CONTROLLER_H
#define QFT_USB_LIBUSB_LIBUSB_HOST_CONTROLLER_H

#include "usb/interfaces/usb_host_controller_if.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usb/libusb/usb_device_list.h"

namespace qx_usb
{
namespace interfaces
{
class UsbInterfaceFabSet;
}

namespace libusb
{

// The bus as libusb lists it when the controller is made.
class LibUsbHostController : public qx_usb::interfaces::UsbHostControllerIf
{
public:
    LibUsbHostController(qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet, const LibUsbContextRef& a_context);
    ~LibUsbHostController() override;

    // The list is made by the constructor; nothing to do.
    int refresh() override;
    uint16_t deviceCount() override;
    qx_usb::interfaces::UsbDeviceIf* createDevice(uint16_t a_index) override;

private:
    qx_usb::interfaces::UsbInterfaceFabSet* m_fabSet;
    // Declared before the list, so that the list is freed while the
    // context still exists.
    LibUsbContextRef m_context;
    UsbDeviceList m_deviceList;
};

} // namespace libusb
} // namespace qx_usb

#endif
