#ifndef QFT_USB_LIBUSB_LIBUSB_INTERFACE_DFU_H
#define QFT_USB_LIBUSB_LIBUSB_INTERFACE_DFU_H

#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/libusb/libusb_interface.h"

namespace qx_usb
{
namespace libusb
{

// A DFU interface over libusb: DFU units, and the functional descriptor
// from the class-specific bytes of its last alternate setting.
class LibUsbInterfaceDfu : public qx_usb::dfu::interfaces::UsbInterfaceDfuIf, public LibUsbInterface
{
public:
    LibUsbInterfaceDfu(const QSharedPointer<LibUsbDeviceHandle>& a_handle, const libusb_interface* a_interface);
    ~LibUsbInterfaceDfu() override;

    int readClassDescriptors(uint16_t a_languageId) override;
    void registerAsCurrent() override;
    int getFunctionalDescriptor(qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor) override;
    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> createUnit(uint8_t a_alternateSetting) override;
};

} // namespace libusb
} // namespace qx_usb

#endif
