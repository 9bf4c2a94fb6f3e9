#ifndef QFT_USB_LIBUSB_USB_INTERFACE_FAB_DFU_H
#define QFT_USB_LIBUSB_USB_INTERFACE_FAB_DFU_H

#include "usb/interfaces/usb_interface_fab.h"

namespace qx_usb
{
namespace libusb
{

// The class key of DFU interfaces: class 0xFE, subclass 0x01.
const qx_usb::interfaces::UsbInterfaceClassKey& dfuInterfaceClassKey();

// Makes DFU interfaces (LibUsbInterfaceDfu) under the DFU class key.
class UsbInteraceFabDfu : public qx_usb::interfaces::UsbInterfaceIfFab
{
public:
    UsbInteraceFabDfu();

    // Empty unless a_initData is a UsbInterfaceStdInitData.
    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> create(
        qx_usb::interfaces::UsbInterfaceFabInitDataIf* a_initData) override;
};

} // namespace libusb
} // namespace qx_usb

#endif
