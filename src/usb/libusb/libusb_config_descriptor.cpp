/*
 * Owns at most one descriptor allocated by libusb and copies its plain fields into the program's
 * own type. Pointers obtained through get() are valid only until the next load or the destructor,
 * as both free the descriptor.
 */
#include "usb/libusb/libusb_config_descriptor.h"

#include "usb/libusb/libusb_device_handle.h"
#include "usb/usb_error.h"

namespace qx_usb
{
namespace libusb
{

LibUsbConfigDescriptor::~LibUsbConfigDescriptor()
{
    free();
}

int LibUsbConfigDescriptor::load(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_index)
{
    // Comes before the checks, so a failed load leaves nothing loaded rather than the previous
    // descriptor.
    free();
    if (a_handle.isNull() || a_handle->device() == nullptr)
    {
        return UsbErrorNoDevice;
    }
    const int result = libusb_get_config_descriptor(a_handle->device(), a_index, &m_descriptor);
    if (result != 0)
    {
        m_descriptor = nullptr;
    }
    return result;
}

uint8_t LibUsbConfigDescriptor::interfaceCount() const
{
    return m_descriptor == nullptr ? 0 : m_descriptor->bNumInterfaces;
}

void LibUsbConfigDescriptor::free()
{
    if (m_descriptor != nullptr)
    {
        libusb_free_config_descriptor(m_descriptor);
        // Cleared so that a later load or the destructor does not free it twice.
        m_descriptor = nullptr;
    }
}

int copyConfigDescriptor(const libusb_config_descriptor& a_source,
                         qx_usb::descriptors::ConfigurationDescriptor& a_target)
{
    using qx_usb::descriptors::ConfigurationDescriptor;
    if (a_source.bLength != ConfigurationDescriptor::descriptorLength ||
        a_source.bDescriptorType != ConfigurationDescriptor::descriptorType || a_source.wTotalLength == 0)
    {
        return 1;
    }
    a_target.wTotalLength = a_source.wTotalLength;
    a_target.bNumInterfaces = a_source.bNumInterfaces;
    a_target.bConfigurationValue = a_source.bConfigurationValue;
    a_target.iConfiguration = a_source.iConfiguration;
    a_target.bmAttributes = a_source.bmAttributes;
    // This is the raw descriptor value, not milliamperes: up to high speed a step is 2 mA, so 50
    // means 100 mA.
    a_target.bMaxPower = a_source.MaxPower;
    return 0;
}

} // namespace libusb
} // namespace qx_usb
