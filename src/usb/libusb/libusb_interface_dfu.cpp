/*
 * Adds the DFU side to a libusb interface: the alternate settings come from LibUsbInterface, while
 * class descriptors and registration go to UsbInterfaceDfuIf.
 */
#include "usb/libusb/libusb_interface_dfu.h"

#include "usb/libusb/functional_descriptor_walk.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/libusb_interface_unit_dfu.h"

namespace qx_usb
{
namespace libusb
{

LibUsbInterfaceDfu::LibUsbInterfaceDfu(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                                       const libusb_interface* a_interface)
    : LibUsbInterface(a_handle, a_interface)
{
}

LibUsbInterfaceDfu::~LibUsbInterfaceDfu() = default;

int LibUsbInterfaceDfu::readClassDescriptors(uint16_t a_languageId)
{
    // Both bases have this method. The qualified call picks the DFU one; LibUsbInterface's would
    // return 0 without reading anything.
    return UsbInterfaceDfuIf::readClassDescriptors(a_languageId);
}

void LibUsbInterfaceDfu::registerAsCurrent()
{
    UsbInterfaceDfuIf::registerAsCurrent();
}

int LibUsbInterfaceDfu::getFunctionalDescriptor(qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor)
{
    const libusb_interface* interface = libusbInterface();
    if (interface == nullptr || interface->num_altsetting < 1)
    {
        return 1;
    }
    // libusb keeps class-specific bytes with the interface descriptor they follow, and the DFU
    // functional descriptor comes after all alternate settings. With num_altsetting 3 it is
    // therefore looked for in the extra bytes of index 2.
    const libusb_interface_descriptor* last = alternateSetting(static_cast<uint8_t>(interface->num_altsetting - 1));
    if (last == nullptr)
    {
        return 1;
    }
    return findFunctionalDescriptor(last->extra, last->extra_length, a_descriptor);
}

QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> LibUsbInterfaceDfu::createUnit(uint8_t a_alternateSetting)
{
    const libusb_interface_descriptor* setting = alternateSetting(a_alternateSetting);
    if (setting == nullptr)
    {
        return {};
    }
    return QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf>(new LibUsbInterfaceUnitDfu(deviceHandle(), setting));
}

} // namespace libusb
} // namespace qx_usb
