/*
 * Reads one configuration from the top down: descriptor, text, then interfaces. The descriptor has
 * to come first because it supplies the interface count. An interface that fails is skipped, while
 * a failure before that ends the read.
 */
#include "usb/interfaces/usb_configuration_if.h"

namespace qx_usb
{
namespace interfaces
{

int UsbConfigurationIf::read(uint16_t a_languageId)
{
    interfaces.clear();
    descriptor = qx_usb::descriptors::ConfigurationDescriptor();
    if (readDescriptor() != 0 || readString(a_languageId) != 0)
    {
        // The text can fail after the descriptor was filled, so it is blanked again.
        descriptor = qx_usb::descriptors::ConfigurationDescriptor();
        return 1;
    }
    return readInterfaces(a_languageId);
}

int UsbConfigurationIf::readInterfaces(uint16_t a_languageId)
{
    for (uint8_t index = 0; index < descriptor.bNumInterfaces; ++index)
    {
        QSharedPointer<UsbInterfaceIf> interface = createInterface(index);
        if (interface.isNull() || interface->read(a_languageId) != 0)
        {
            continue;
        }
        interfaces.push_back(interface);
    }
    return 0;
}

} // namespace interfaces
} // namespace qx_usb
