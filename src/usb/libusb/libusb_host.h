#ifndef QFT_USB_LIBUSB_LIBUSB_HOST_H
#define QFT_USB_LIBUSB_LIBUSB_HOST_H

#include "usb/interfaces/usb_host_if.h"
#include "usb/libusb/libusb_context_ref.h"

namespace qx_usb
{
namespace libusb
{

// The USB host over libusb. Each scan gives back its context reference and
// takes a new one, so a host that holds the only reference starts a fresh
// libusb context on every scan.
class LibUsbHost : public qx_usb::interfaces::UsbHostIf
{
public:
    explicit LibUsbHost(qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);
    ~LibUsbHost() override;

    int close() override;
    qx_usb::interfaces::UsbHostControllerIf* createHostController() override;
    // The filter is not used.
    int open(qx_usb::UsbFilter& a_filter) override;

private:
    LibUsbContextRef m_context;
};

} // namespace libusb
} // namespace qx_usb

#endif
