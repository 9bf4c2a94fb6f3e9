#ifndef QFT_USB_LIBUSB_LIBUSB_INTERFACE_UNIT_DFU_H
#define QFT_USB_LIBUSB_LIBUSB_INTERFACE_UNIT_DFU_H

#include "usb/dfu/usb_interface_unit_dfu_if.h"
#include "usb/libusb/libusb_interface_unit.h"

namespace qx_usb
{
namespace libusb
{

// An alternate setting of a DFU interface over libusb: hands its DFU face
// to a DFU visitor; all transfers are LibUsbInterfaceUnit's.
class LibUsbInterfaceUnitDfu : public qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf, public LibUsbInterfaceUnit
{
public:
    LibUsbInterfaceUnitDfu(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                           const libusb_interface_descriptor* a_alternateSetting);
    ~LibUsbInterfaceUnitDfu() override;

    int accept(qx_usb::interfaces::VisitorInterface& a_visitor) override;
};

} // namespace libusb
} // namespace qx_usb

#endif
