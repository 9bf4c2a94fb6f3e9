#ifndef QFT_USB_LIBUSB_USB_INTERFACE_FAB_STD_H
#define QFT_USB_LIBUSB_USB_INTERFACE_FAB_STD_H

#include "usb/interfaces/usb_interface_fab.h"

#include <QSharedPointer>

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

// What the libusb factories build an interface from: the device's open
// handle and the libusb interface (its alternate settings) inside the
// configuration descriptor that the configuration object holds.
class UsbInterfaceStdInitData : public qx_usb::interfaces::UsbInterfaceFabInitDataIf
{
public:
    UsbInterfaceStdInitData(const QSharedPointer<LibUsbDeviceHandle>& a_handle, const libusb_interface* a_interface);
    ~UsbInterfaceStdInitData() override;

    QSharedPointer<LibUsbDeviceHandle> handle;
    const libusb_interface* interface;
};

// Makes standard interfaces (LibUsbInterface). The callers give it the key
// (0, 0) and use it as the default factory.
class UsbInteraceFabStd : public qx_usb::interfaces::UsbInterfaceIfFab
{
public:
    explicit UsbInteraceFabStd(const qx_usb::interfaces::UsbInterfaceClassKey& a_key);

    // Empty unless a_initData is a UsbInterfaceStdInitData.
    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> create(
        qx_usb::interfaces::UsbInterfaceFabInitDataIf* a_initData) override;
};

} // namespace libusb
} // namespace qx_usb

#endif
