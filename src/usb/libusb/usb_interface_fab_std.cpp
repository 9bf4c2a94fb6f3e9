/*
 * Holds the init data that the libusb factories share, and the factory that turns it into a plain
 * LibUsbInterface.
 */
#include "usb/libusb/usb_interface_fab_std.h"

#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/libusb_interface.h"

namespace qx_usb
{
namespace libusb
{

// The handle is shared, but the interface is a bare pointer that is not owned: the descriptor it
// points into must outlive this object.
UsbInterfaceStdInitData::UsbInterfaceStdInitData(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                                 const libusb_interface* a_interface)
    : handle(a_handle), interface(a_interface)
{
}

UsbInterfaceStdInitData::~UsbInterfaceStdInitData() = default;

UsbInteraceFabStd::UsbInteraceFabStd(const qx_usb::interfaces::UsbInterfaceClassKey& a_key) : UsbInterfaceIfFab(a_key)
{
}

QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> UsbInteraceFabStd::create(
    qx_usb::interfaces::UsbInterfaceFabInitDataIf* a_initData)
{
    // A null argument and a foreign init data type both end in the empty result.
    const UsbInterfaceStdInitData* initData = dynamic_cast<const UsbInterfaceStdInitData*>(a_initData);
    if (initData == nullptr)
    {
        return {};
    }
    return QSharedPointer<qx_usb::interfaces::UsbInterfaceIf>(new LibUsbInterface(initData->handle, initData->interface));
}

} // namespace libusb
} // namespace qx_usb
