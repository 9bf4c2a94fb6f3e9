/*
 * Turns the alternate settings of one libusb interface into units. createUnit looks the setting up
 * through alternateSetting and hands the unit the shared device handle together with a pointer
 * into libusb's array, which is not copied.
 */
#include "usb/libusb/libusb_interface.h"

#include "usb/interfaces/current_interface.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/libusb_interface_unit.h"

namespace qx_usb
{
namespace libusb
{

LibUsbInterface::LibUsbInterface(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                 const libusb_interface* a_interface)
    : m_handle(a_handle), m_interface(a_interface)
{
}

LibUsbInterface::~LibUsbInterface() = default;

const libusb_interface_descriptor* LibUsbInterface::alternateSetting(uint8_t a_index) const
{
    // The index is a position in the array, not a bAlternateSetting value. With num_altsetting 2,
    // indexes 0 and 1 pass and 2 gives null.
    if (m_interface == nullptr || m_interface->altsetting == nullptr || a_index >= m_interface->num_altsetting)
    {
        return nullptr;
    }
    return &m_interface->altsetting[a_index];
}

QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> LibUsbInterface::createUnit(uint8_t a_alternateSetting)
{
    const libusb_interface_descriptor* setting = alternateSetting(a_alternateSetting);
    if (setting == nullptr)
    {
        return {};
    }
    return QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf>(new LibUsbInterfaceUnit(m_handle, setting));
}

int LibUsbInterface::readClassDescriptors(uint16_t a_languageId)
{
    (void)a_languageId;
    return 0;
}

void LibUsbInterface::registerAsCurrent()
{
    // One pointer shared by the program: the interface registered last replaces the one before.
    qx_usb::interfaces::currentStdInterface = this;
}

} // namespace libusb
} // namespace qx_usb
