/*
 * Implements the generic device interface on libusb. The device and the configurations it creates
 * share one handle, so destroying the device object alone need not close the USB device.
 */
#ifndef QFT_USB_LIBUSB_LIBUSB_DEVICE_H
#define QFT_USB_LIBUSB_LIBUSB_DEVICE_H

#include "usb/interfaces/usb_device_if.h"

#include <QSharedPointer>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

class LibUsbDevice : public qx_usb::interfaces::UsbDeviceIf
{
public:
    LibUsbDevice(const QSharedPointer<LibUsbDeviceHandle>& a_handle, qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet);
    ~LibUsbDevice() override;

    int reset() override;
    // 0 when there is no device behind the handle.
    uint8_t getBusAddress() const override;
    // Asks libusb for its present device list, which follows the system's
    // hot-plug notices: no traffic to the device.
    int isListedOnBus() const override;
    std::string getStringDescriptor(uint16_t a_languageId, uint8_t a_index) override;
    int setStringDescriptor(uint16_t a_languageId, uint8_t a_index, const std::string& a_text) override;
    // 0 when read, 1 when there is no device or libusb reports an error.
    int readDeviceDescriptor() override;
    // Always 0.
    int getLanguageIds() override;
    // Always 0, whatever texts were obtained.
    int readStrings(uint16_t a_languageId) override;
    QSharedPointer<qx_usb::interfaces::UsbConfigurationIf> createConfiguration(uint8_t a_index) override;

    // Refers to the member itself; copy the pointer to keep the handle beyond this object's life.
    const QSharedPointer<LibUsbDeviceHandle>& deviceHandle() const
    {
        return m_handle;
    }

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
};

} // namespace libusb
} // namespace qx_usb

#endif
