#ifndef QFT_USB_LIBUSB_LIBUSB_INTERFACE_H
#define QFT_USB_LIBUSB_LIBUSB_INTERFACE_H

#include "usb/interfaces/usb_interface_if.h"

#include <QSharedPointer>

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

// A standard interface: one unit per alternate setting of the libusb
// interface, no class-specific descriptors.
class LibUsbInterface : public virtual qx_usb::interfaces::UsbInterfaceIf
{
public:
    LibUsbInterface(const QSharedPointer<LibUsbDeviceHandle>& a_handle, const libusb_interface* a_interface);
    ~LibUsbInterface() override;

    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> createUnit(uint8_t a_alternateSetting) override;
    int readClassDescriptors(uint16_t a_languageId) override;
    void registerAsCurrent() override;

protected:
    const QSharedPointer<LibUsbDeviceHandle>& deviceHandle() const
    {
        return m_handle;
    }
    const libusb_interface* libusbInterface() const
    {
        return m_interface;
    }
    // The alternate setting of that index, none past the last.
    const libusb_interface_descriptor* alternateSetting(uint8_t a_index) const;

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    const libusb_interface* m_interface;
};

} // namespace libusb
} // namespace qx_usb

#endif
