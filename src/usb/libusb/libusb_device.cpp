/*
 * Serves the device-level calls from one shared handle, which is also passed to each configuration
 * made here. The address, the device descriptor and the bus listing need only the libusb device,
 * so they work even when opening it failed; strings and reset go through the open handle.
 * readDeviceDescriptor must run before readStrings, which looks up the string indexes it stored.
 */
#include "usb/libusb/libusb_device.h"

#include "usb/libusb/libusb_bus_reset.h"
#include "usb/libusb/libusb_configuration.h"
#include "usb/libusb/libusb_device_handle.h"
#include "usb/libusb/string_descriptors.h"
#include "usb/libusb/usb_device_list.h"
#include "usb/usb_error.h"

#include <libusb.h>

namespace qx_usb
{
namespace libusb
{

LibUsbDevice::LibUsbDevice(const QSharedPointer<LibUsbDeviceHandle>& a_handle,
                           qx_usb::interfaces::UsbInterfaceFabSet* a_fabSet)
    : UsbDeviceIf(a_fabSet), m_handle(a_handle)
{
}

LibUsbDevice::~LibUsbDevice() = default;

int LibUsbDevice::reset()
{
    return LibUsbBusReset(m_handle).reset();
}

uint8_t LibUsbDevice::getBusAddress() const
{
    if (m_handle.isNull() || m_handle->device() == nullptr)
    {
        // USB assigns addresses 1 to 127, so 0 cannot be mistaken for a real one.
        return 0;
    }
    return libusb_get_device_address(m_handle->device());
}

// Gives 1 when listed, 0 when gone and an error code when the question could not be answered, so
// an error must not be taken for absence.
int LibUsbDevice::isListedOnBus() const
{
    if (m_handle.isNull() || m_handle->device() == nullptr)
    {
        return UsbErrorInvalidParam;
    }
    // The handle keeps answering, with errors, after its device has gone;
    // the listing is what the host itself sees. A device that came back
    // lies under another address, so the address tells the old one apart.
    libusb_device* own = m_handle->device();
    const uint8_t bus = libusb_get_bus_number(own);
    const uint8_t address = libusb_get_device_address(own);
    UsbDeviceList listing;
    const int count = listing.list(m_handle->context());
    if (count < 0)
    {
        return count;
    }
    for (uint16_t index = 0; index < listing.size(); ++index)
    {
        libusb_device* listed = listing.constData()[index];
        // Addresses are unique only within a bus: address 5 on bus 1 and address 5 on bus 2 are
        // different devices.
        if (libusb_get_bus_number(listed) == bus && libusb_get_device_address(listed) == address)
        {
            return 1;
        }
    }
    return 0;
}

std::string LibUsbDevice::getStringDescriptor(uint16_t a_languageId, uint8_t a_index)
{
    // The helper takes the index before the language, the reverse of this method. Both are
    // integers, so swapped arguments would still compile.
    return getStringDescriptorAscii(rawHandle(m_handle), a_index, a_languageId);
}

int LibUsbDevice::setStringDescriptor(uint16_t a_languageId, uint8_t a_index, const std::string& a_text)
{
    // Qualified because the plain name would find this method instead of the free function.
    return qx_usb::libusb::setStringDescriptor(rawHandle(m_handle), a_index, a_languageId, a_text);
}

int LibUsbDevice::readDeviceDescriptor()
{
    if (m_handle.isNull() || m_handle->device() == nullptr)
    {
        return 1;
    }
    libusb_device_descriptor source;
    if (libusb_get_device_descriptor(m_handle->device(), &source) != 0)
    {
        return 1;
    }
    // Written only after a successful read, so a failure keeps the earlier contents. The text
    // fields are left to readStrings.
    qx_usb::descriptors::DeviceDescriptor& target = deviceDescriptor;
    target.bLength = source.bLength;
    target.bDescriptorType = source.bDescriptorType;
    target.bcdUSB = source.bcdUSB;
    target.bDeviceClass = source.bDeviceClass;
    target.bDeviceSubClass = source.bDeviceSubClass;
    target.bDeviceProtocol = source.bDeviceProtocol;
    target.bMaxPacketSize0 = source.bMaxPacketSize0;
    target.idVendor = source.idVendor;
    target.idProduct = source.idProduct;
    target.bcdDevice = source.bcdDevice;
    target.iManufacturer = source.iManufacturer;
    target.iProduct = source.iProduct;
    target.iSerialNumber = source.iSerialNumber;
    target.bNumConfigurations = source.bNumConfigurations;
    return 0;
}

int LibUsbDevice::getLanguageIds()
{
    qx_usb::libusb::getLanguageIds(rawHandle(m_handle), LIBUSB_DT_STRING, languageIds);
    return 0;
}

int LibUsbDevice::readStrings(uint16_t a_languageId)
{
    libusb_device_handle* handle = rawHandle(m_handle);
    // In USB a string index of 0 means that the device has no such string.
    deviceDescriptor.manufacturerText = getStringDescriptorAscii(handle, deviceDescriptor.iManufacturer, a_languageId);
    deviceDescriptor.productText = getStringDescriptorAscii(handle, deviceDescriptor.iProduct, a_languageId);
    deviceDescriptor.serialNumberText = getStringDescriptorAscii(handle, deviceDescriptor.iSerialNumber, a_languageId);
    return 0;
}

QSharedPointer<qx_usb::interfaces::UsbConfigurationIf> LibUsbDevice::createConfiguration(uint8_t a_index)
{
    // Nothing is read yet: whether a_index exists shows only when the configuration reads its
    // descriptor.
    return QSharedPointer<qx_usb::interfaces::UsbConfigurationIf>(new LibUsbConfiguration(m_handle, a_index, fabSet));
}

} // namespace libusb
} // namespace qx_usb
