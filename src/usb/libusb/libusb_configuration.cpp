/*
 * Loads one configuration's descriptor through libusb and makes interfaces from it with the
 * factory set. readDescriptor comes first: createInterface needs the loaded descriptor, and
 * setConfiguration and readString use fields copied from it.
 */
#include "usb/libusb/libusb_configuration.h"

#include "usb/interfaces/usb_interface_fab.h"
#include "usb/libusb/usb_interface_fab_std.h"
#include "usb/libusb/libusb_config_descriptor.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/string_descriptors.h"
#include "usb/usb_error.h"

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

using qx_usb::interfaces::UsbInterfaceClassKey;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::interfaces::UsbInterfaceIfFab;

LibUsbConfiguration::LibUsbConfiguration(const QSharedPointer<LibUsbDeviceHandle>& a_handle, uint8_t a_index,
                                         qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet)
    : UsbConfigurationIf(a_fabSet), m_handle(a_handle), m_index(a_index)
{
}

// The interfaces list belongs to the base class, so without the explicit clear it would be
// destroyed after m_configDescriptor.
LibUsbConfiguration::~LibUsbConfiguration()
{
    // What was made from the descriptor points into it.
    interfaces.clear();
}

int LibUsbConfiguration::setConfiguration()
{
    libusb_device_handle* handle = rawHandle(m_handle);
    if (handle == nullptr)
    {
        return UsbErrorNoDevice;
    }
    // A configuration is selected by the value in its descriptor, not by m_index, which is its
    // position: the one at index 0 often has the value 1.
    return libusb_set_configuration(handle, descriptor.bConfigurationValue);
}

int LibUsbConfiguration::readDescriptor()
{
    // Interfaces made from a descriptor loaded before point into it.
    interfaces.clear();
    m_configDescriptor.reset(new LibUsbConfigDescriptor());
    if (m_configDescriptor->load(m_handle, m_index) != 0 || m_configDescriptor->get() == nullptr)
    {
        return 1;
    }
    return copyConfigDescriptor(*m_configDescriptor->get(), descriptor);
}

int LibUsbConfiguration::readString(uint16_t a_languageId)
{
    descriptor.configurationText =
        getStringDescriptorAscii(rawHandle(m_handle), descriptor.iConfiguration, a_languageId);
    // A missing text does not fail the configuration.
    return 0;
}

QSharedPointer<UsbInterfaceIf> LibUsbConfiguration::createInterface(uint8_t a_index)
{
    if (fabSet == nullptr || m_configDescriptor.isNull() || m_configDescriptor->get() == nullptr ||
        a_index >= m_configDescriptor->interfaceCount() || m_configDescriptor->get()->interface == nullptr)
    {
        return {};
    }
    const libusb_interface* interface = &m_configDescriptor->get()->interface[a_index];
    // An interface without alternate settings gets the default factory; it
    // makes no unit and the reader leaves it out.
    UsbInterfaceClassKey key;
    if (interface->num_altsetting > 0 && interface->altsetting != nullptr)
    {
        // The first alternate setting decides the factory for the whole interface. A DFU
        // interface, for example, has class 0xFE and subclass 0x01.
        key = UsbInterfaceClassKey(interface->altsetting[0].bInterfaceClass, interface->altsetting[0].bInterfaceSubClass);
    }
    QSharedPointer<UsbInterfaceIfFab> fab;
    {
        // The set is searched by factory object, so a temporary one carries the key.
        const QSharedPointer<UsbInterfaceIfFab> probe(new UsbInteraceFabStd(key));
        fab = fabSet->find(probe);
    }
    if (fab.isNull())
    {
        return {};
    }
    // Lives on the stack, so nothing that create returns may keep a pointer to it.
    UsbInterfaceStdInitData initData(m_handle, interface);
    return fab->create(&initData);
}

} // namespace libusb
} // namespace qx_usb
