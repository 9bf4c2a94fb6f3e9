/*
 * Ties an interface claim and a kernel driver detach to the lifetime of two record objects:
 * constructors take, destructors give back. Each record shares the device handle, so the handle
 * record outlives it.
 */
#include "usb/libusb/libusb_interface_claim.h"

#include "usb/libusb/libusb_device_handle.h"
#include "usb/usb_error.h"

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

// The result starts as UsbErrorNoDevice, which is what remains when there is no raw handle to
// claim with.
LibUsbInterfaceClaim::LibUsbInterfaceClaim(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                           uint8_t a_interfaceNumber)
    : m_handle(a_handle), m_interfaceNumber(a_interfaceNumber), m_result(UsbErrorNoDevice)
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle != nullptr)
    {
        m_result = libusb_claim_interface(handle, m_interfaceNumber);
    }
}

LibUsbInterfaceClaim::~LibUsbInterfaceClaim()
{
    libusb_device_handle* handle = rawHandle(m_handle);
    // Only a claim that succeeded is released; after LIBUSB_ERROR_BUSY, for example, nothing is
    // given back.
    if (m_result == 0 && handle != nullptr)
    {
        libusb_release_interface(handle, m_interfaceNumber);
    }
}

LibUsbKernelDriverDetach::LibUsbKernelDriverDetach(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                                   uint8_t a_interfaceNumber)
    : m_handle(a_handle), m_interfaceNumber(a_interfaceNumber)
{
    libusb_device_handle* handle = rawHandle(m_handle);
    // LIBUSB_ERROR_NOT_SUPPORTED (a system without kernel drivers to
    // detach) leaves nothing to do.
    if (handle != nullptr && libusb_kernel_driver_active(handle, m_interfaceNumber) == 1)
    {
        // The result is not kept, so a failed detach shows up only in a later claim.
        libusb_detach_kernel_driver(handle, m_interfaceNumber);
    }
}

LibUsbKernelDriverDetach::~LibUsbKernelDriverDetach()
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle != nullptr)
    {
        libusb_attach_kernel_driver(handle, m_interfaceNumber);
    }
}

} // namespace libusb
} // namespace qx_usb
