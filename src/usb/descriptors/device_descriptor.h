/*
 * Holds a USB device descriptor as plain fields with defaults, to be filled in by its user.
 */
#ifndef QFT_USB_DESCRIPTORS_DEVICE_DESCRIPTOR_H
#define QFT_USB_DESCRIPTORS_DEVICE_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>
#include <string>

namespace qx_usb
{
namespace descriptors
{

// USB 2.0 device descriptor; each string index is followed by its text.
class DeviceDescriptor : public DescriptorBaseT<1, 18>
{
public:
    DeviceDescriptor() = default;
    DeviceDescriptor(const DeviceDescriptor&) = default;
    DeviceDescriptor& operator=(const DeviceDescriptor&) = default;

    // Binary-coded decimal: 0x0200 is release 2.00 and 0x0110 would be 1.10.
    uint16_t bcdUSB = 0x0200;
    uint8_t bDeviceClass = 0;
    uint8_t bDeviceSubClass = 0;
    uint8_t bDeviceProtocol = 0;
    uint8_t bMaxPacketSize0 = 64;
    uint16_t idVendor = 0;
    uint16_t idProduct = 0;
    uint16_t bcdDevice = 0;
    // In USB, index 0 means that there is no such string. The texts are extra: the numeric fields
    // and the header make up the 18 bytes.
    uint8_t iManufacturer = 0;
    std::string manufacturerText;
    uint8_t iProduct = 0;
    std::string productText;
    uint8_t iSerialNumber = 0;
    std::string serialNumberText;
    uint8_t bNumConfigurations = 0;
};

} // namespace descriptors
} // namespace qx_usb

#endif
