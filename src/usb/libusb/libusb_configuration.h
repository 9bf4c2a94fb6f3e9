#ifndef QFT_USB_LIBUSB_LIBUSB_CONFIGURATION_H
#define QFT_USB_LIBUSB_LIBUSB_CONFIGURATION_H

#include "usb/interfaces/usb_configuration_if.h"

#include <QSharedPointer>

#include <cstdint>

namespace qx_usb
{
namespace libusb
{

class LibUsbConfigDescriptor;
class LibUsbDeviceHandle;

// The interfaces, units and endpoints made from a configuration point into
// its loaded descriptor: they must not be used after the configuration
// object is gone.
class LibUsbConfiguration : public qx_usb::interfaces::UsbConfigurationIf
{
public:
    LibUsbConfiguration(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_index,
                        qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);
    ~LibUsbConfiguration() override;

    int setConfiguration() override;
    int readDescriptor() override;
    int readString(uint16_t a_languageId) override;
    QSharedPointer<qx_usb::interfaces::UsbInterfaceIf> createInterface(uint8_t a_index) override;

    uint8_t index() const
    {
        return m_index;
    }

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    QSharedPointer<LibUsbConfigDescriptor> m_configDescriptor;
    uint8_t m_index;
};

} // namespace libusb
} // namespace qx_usb

#endif
