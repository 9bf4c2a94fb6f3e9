/*
 * Reads a device and the tree beneath it. The order carries data: the descriptor gives the
 * configuration count, and the language ids decide which language the device's own texts are read
 * in. Failure of a step makes the whole read fail.
 */
#include "usb/interfaces/usb_device_if.h"

#include "usb/usb_error.h"

namespace qx_usb
{
namespace interfaces
{

int UsbDeviceIf::isListedOnBus() const
{
    return UsbErrorNotSupported;
}

int UsbDeviceIf::checkLanguageId()
{
    // Zero is already the fallback and needs no lookup. With 0x0409 asked for and only 0x0407
    // offered, the id becomes 0.
    if (languageId != 0 && languageIds.values.count(languageId) == 0)
    {
        languageId = 0;
    }
    return 0;
}

int UsbDeviceIf::read()
{
    configurations.clear();
    deviceDescriptor = qx_usb::descriptors::DeviceDescriptor();
    if (readDeviceDescriptor() == 0 && readConfigurations() == 0 && getLanguageIds() == 0)
    {
        // Configurations were read with the language asked for; the
        // device's own texts only with one it offers.
        checkLanguageId();
        if (readStrings(languageId) == 0)
        {
            return 0;
        }
    }
    deviceDescriptor = qx_usb::descriptors::DeviceDescriptor();
    return 1;
}

int UsbDeviceIf::readConfigurations()
{
    configurations.clear();
    for (uint8_t index = 0; index < deviceDescriptor.bNumConfigurations; ++index)
    {
        QSharedPointer<UsbConfigurationIf> configuration = createConfiguration(index);
        if (configuration.isNull() || configuration->read(languageId) != 0)
        {
            // Skipping a bad configuration would shift the later ones, and position has to equal
            // the configuration index.
            return 1;
        }
        configurations.push_back(configuration);
    }
    return 0;
}

} // namespace interfaces
} // namespace qx_usb
