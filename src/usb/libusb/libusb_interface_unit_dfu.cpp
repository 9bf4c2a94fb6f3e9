/*
 * Joins the DFU unit interface to the libusb unit; accept is sent to the DFU base, since
 * LibUsbInterfaceUnit's own version would turn every visitor away with 1.
 */
#include "usb/libusb/libusb_interface_unit_dfu.h"

namespace qx_usb
{
namespace libusb
{

LibUsbInterfaceUnitDfu::LibUsbInterfaceUnitDfu(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                               const libusb_interface_descriptor* a_alternateSetting)
    : LibUsbInterfaceUnit(a_handle, a_alternateSetting)
{
}

LibUsbInterfaceUnitDfu::~LibUsbInterfaceUnitDfu() = default;

int LibUsbInterfaceUnitDfu::accept(qx_usb::interfaces::VisitorInterface& a_visitor)
{
    return UsbInterfaceUnitDfuIf::accept(a_visitor);
}

} // namespace libusb
} // namespace qx_usb
