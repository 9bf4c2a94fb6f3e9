#ifndef QFT_USB_LIBUSB_LIBUSB_INTERFACE_UNIT_H
#define QFT_USB_LIBUSB_LIBUSB_INTERFACE_UNIT_H

#include "usb/interfaces/usb_interface_unit_if.h"

#include <QSharedPointer>

#include <libusb.h>

#include <cstdint>
#include <memory>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;
class LibUsbInterfaceClaim;
class LibUsbKernelDriverDetach;

// One alternate setting of an interface over libusb. It remembers the
// claim of its interface and a kernel driver it took away, and gives both
// back when it goes.
class LibUsbInterfaceUnit : public virtual qx_usb::interfaces::UsbInterfaceUnitIf
{
public:
    LibUsbInterfaceUnit(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                        const libusb_interface_descriptor* a_alternateSetting);
    ~LibUsbInterfaceUnit() override;

    int readDescriptor() override;
    QSharedPointer<qx_usb::interfaces::UsbEndpointIf> getEndpoint(uint8_t a_index) override;
    int readString(uint16_t a_languageId) override;
    int accept(qx_usb::interfaces::VisitorInterface& a_visitor) override;
    // 1000 ms time-out.
    int controlTransfer(qx_usb::requests::DeviceRequest& a_request) override;
    int claim() override;
    int release() override;
    int detachKernelDriver() override;
    int attachKernelDriver() override;
    int setAltSetting() override;
    int resetDevice() override;

protected:
    const QSharedPointer<LibUsbDeviceHandle>& deviceHandle() const
    {
        return m_handle;
    }

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    // Points into the configuration descriptor; only read while the tree
    // is read and for endpoints.
    const libusb_interface_descriptor* m_alternateSetting;
    // Copied at construction, so that giving back a claim or a kernel
    // driver never reads the configuration descriptor.
    uint8_t m_interfaceNumber = 0;
    uint8_t m_alternateSettingValue = 0;
    std::unique_ptr<LibUsbInterfaceClaim> m_claim;
    std::unique_ptr<LibUsbKernelDriverDetach> m_kernelDriver;
};

} // namespace libusb
} // namespace qx_usb

#endif
