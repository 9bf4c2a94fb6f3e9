/*
 * Builds the set of libusb interface factories by passing the standard one to the set's
 * constructor and adding the DFU one afterwards.
 */
#include "common/libusb_fab_set.h"

#include "usb/libusb/usb_interface_fab_dfu.h"
#include "usb/libusb/usb_interface_fab_std.h"

namespace NTestSupport
{

std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> makeLibUsbFabSet()
{
    using qx_usb::interfaces::UsbInterfaceIfFab;
    // Both factories are handed over in a QSharedPointer, so nothing here deletes them.
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> fabSet(
        new qx_usb::interfaces::UsbInterfaceFabSet(QSharedPointer<UsbInterfaceIfFab>(
            new qx_usb::libusb::UsbInteraceFabStd(qx_usb::interfaces::UsbInterfaceClassKey(0, 0)))));
    fabSet->add(QSharedPointer<UsbInterfaceIfFab>(new qx_usb::libusb::UsbInteraceFabDfu()));
    return fabSet;
}

} // namespace NTestSupport
