#ifndef QFT_USB_LIBUSB_LIBUSB_INTERFACE_CLAIM_H
#define QFT_USB_LIBUSB_LIBUSB_INTERFACE_CLAIM_H

#include <QSharedPointer>

#include <cstdint>

namespace qx_usb
{
namespace libusb
{

class LibUsbDeviceHandle;

// One claim of an interface, made by the constructor and kept with its
// result; a successful claim is given back when the record goes.
class LibUsbInterfaceClaim
{
public:
    LibUsbInterfaceClaim(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_interfaceNumber);
    LibUsbInterfaceClaim(const LibUsbInterfaceClaim&) = delete;
    LibUsbInterfaceClaim& operator=(const LibUsbInterfaceClaim&) = delete;
    ~LibUsbInterfaceClaim();

    // libusb's result of the claim.
    int result() const
    {
        return m_result;
    }

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    uint8_t m_interfaceNumber;
    int m_result;
};

// Kernel driver of an interface taken away by the constructor when one is
// active; the record asks for it to be attached again when it goes.
class LibUsbKernelDriverDetach
{
public:
    LibUsbKernelDriverDetach(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_interfaceNumber);
    LibUsbKernelDriverDetach(const LibUsbKernelDriverDetach&) = delete;
    LibUsbKernelDriverDetach& operator=(const LibUsbKernelDriverDetach&) = delete;
    ~LibUsbKernelDriverDetach();

private:
    QSharedPointer<LibUsbDeviceHandle> m_handle;
    uint8_t m_interfaceNumber;
};

} // namespace libusb
} // namespace qx_usb

#endif
