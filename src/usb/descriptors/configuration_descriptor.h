/*
 * Holds a USB configuration descriptor as plain fields, with its text kept beside the string
 * index.
 */
#ifndef QFT_USB_DESCRIPTORS_CONFIGURATION_DESCRIPTOR_H
#define QFT_USB_DESCRIPTORS_CONFIGURATION_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>
#include <string>

namespace qx_usb
{
namespace descriptors
{

class ConfigurationDescriptor : public DescriptorBaseT<2, 9>
{
public:
    ConfigurationDescriptor() = default;
    ConfigurationDescriptor(const ConfigurationDescriptor&) = default;
    ConfigurationDescriptor& operator=(const ConfigurationDescriptor&) = default;

    // The numeric fields here and the two header bytes add up to the length 9; configurationText
    // is not counted.
    uint16_t wTotalLength = 0;
    uint8_t bNumInterfaces = 0;
    uint8_t bConfigurationValue = 0;
    uint8_t iConfiguration = 0;
    std::string configurationText;
    uint8_t bmAttributes = 0;
    // USB 2.0 counts this in 2 mA steps, so 50 means 100 mA.
    uint8_t bMaxPower = 0;
};

} // namespace descriptors
} // namespace qx_usb

#endif
