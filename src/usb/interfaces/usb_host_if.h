#ifndef QFT_USB_INTERFACES_USB_HOST_IF_H
#define QFT_USB_INTERFACES_USB_HOST_IF_H

#include "usb/interfaces/usb_host_controller_if.h"

#include <cstdint>
#include <memory>

namespace qx_usb
{
class UsbFilter;

namespace interfaces
{

class UsbInterfaceFabSet;

// The root of a USB tree. It owns its controller; the factory set belongs
// to the caller and is only used while a scan reads the tree.
class UsbHostIf
{
public:
    explicit UsbHostIf(UsbInterfaceFabSet* a_fabSet) : fabSet(a_fabSet)
    {
    }
    UsbHostIf(const UsbHostIf&) = delete;
    UsbHostIf& operator=(const UsbHostIf&) = delete;

    // Ends the host's use of the USB library; 0 for success.
    virtual int close() = 0;
    virtual ~UsbHostIf() = default;
    // A new controller that has already listed the devices (the caller owns
    // it), or none.
    virtual UsbHostControllerIf* createHostController() = 0;
    // Starts the host's use of the USB library again; 0 for success.
    virtual int open(qx_usb::UsbFilter& a_filter) = 0;

    // Reads every device on the bus and hands each one that was read to the
    // filter, which keeps those that match.
    int scan(qx_usb::UsbFilter& a_filter, uint16_t a_languageId);

protected:
    // A back end whose library state must outlive the device list deletes
    // the controller itself before it gives that state back.
    std::unique_ptr<UsbHostControllerIf> controller;
    UsbInterfaceFabSet* fabSet;
};

} // namespace interfaces
} // namespace qx_usb

#endif
