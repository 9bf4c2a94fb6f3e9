/*
 * Builds the libusb-backed DFU interface objects: the factory carries one fixed class key and
 * wraps the handle and interface it is given in a LibUsbInterfaceDfu.
 */
#include "usb/libusb/usb_interface_fab_dfu.h"

#include "usb/libusb/libusb_interface_dfu.h"
#include "usb/libusb/usb_interface_fab_std.h"

namespace qx_usb
{
namespace libusb
{

const qx_usb::interfaces::UsbInterfaceClassKey& dfuInterfaceClassKey()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const qx_usb::interfaces::UsbInterfaceClassKey key(0xFE, 0x01);
    return key;
}

UsbInteraceFabDfu::UsbInteraceFabDfu() : UsbInterfaceIfFab(dfuInterfaceClassKey())
{
}

QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> UsbInteraceFabDfu::create(
    qx_usb::interfaces::UsbInterfaceFabInitDataIf* a_initData)
{
    // The cast gives null for a null argument as well as for another type.
    const UsbInterfaceStdInitData* initData = dynamic_cast<const UsbInterfaceStdInitData*>(a_initData);
    if (initData == nullptr)
    {
        return {};
    }
    return QSharedPointer<qx_usb::interfaces::UsbInterfaceIf>(
        new LibUsbInterfaceDfu(initData->handle, initData->interface));
}

} // namespace libusb
} // namespace qx_usb
