/*
 * Builds the nested specs of a fake device from the inside out: endpoints go into alternate
 * settings, these into interfaces, then configurations and the device. The builders fill in what
 * they are given and leave counts, numbers and failure results at their defaults, so a test
 * changes the returned value to get a special case.
 */
#include "usbfake/fake_specs.h"

namespace usbfake
{

EndpointSpec endpoint(uint8_t a_address, uint8_t a_attributes, uint16_t a_maxPacketSize)
{
    EndpointSpec spec;
    // 7 is the size of a standard endpoint descriptor.
    spec.descriptor.bLength = 7;
    spec.descriptor.bEndpointAddress = a_address;
    spec.descriptor.bmAttributes = a_attributes;
    spec.descriptor.wMaxPacketSize = a_maxPacketSize;
    return spec;
}

// numEndpoints stays unset, so the endpoint count follows a_endpoints unless the caller sets it.
AltSettingSpec altSetting(uint8_t a_class, uint8_t a_subClass, uint8_t a_protocol, uint8_t a_iInterface,
                          const std::string& a_text, std::vector<EndpointSpec> a_endpoints)
{
    AltSettingSpec spec;
    spec.descriptor.bInterfaceClass = a_class;
    spec.descriptor.bInterfaceSubClass = a_subClass;
    spec.descriptor.bInterfaceProtocol = a_protocol;
    spec.descriptor.iInterface = a_iInterface;
    spec.descriptor.interfaceText = a_text;
    spec.endpoints = std::move(a_endpoints);
    return spec;
}

InterfaceSpec interfaceSpec(std::vector<AltSettingSpec> a_altSettings)
{
    InterfaceSpec spec;
    spec.altSettings = std::move(a_altSettings);
    return spec;
}

ConfigurationSpec configuration(uint8_t a_value, std::vector<InterfaceSpec> a_interfaces, uint8_t a_iConfiguration,
                                const std::string& a_text)
{
    ConfigurationSpec spec;
    // 9 is the size of the configuration descriptor alone; the interfaces passed in do not add to
    // it.
    spec.descriptor.wTotalLength = 9;
    spec.descriptor.bConfigurationValue = a_value;
    spec.descriptor.iConfiguration = a_iConfiguration;
    spec.descriptor.configurationText = a_text;
    spec.interfaces = std::move(a_interfaces);
    return spec;
}

DeviceSpec device(uint16_t a_vendorId, uint16_t a_productId, uint8_t a_busAddress,
                  std::vector<ConfigurationSpec> a_configurations)
{
    DeviceSpec spec;
    spec.descriptor.idVendor = a_vendorId;
    spec.descriptor.idProduct = a_productId;
    spec.busAddress = a_busAddress;
    spec.configurations = std::move(a_configurations);
    return spec;
}

} // namespace usbfake
