#ifndef QFT_TESTS_USBFAKE_FAKE_SPECS_H
#define QFT_TESTS_USBFAKE_FAKE_SPECS_H

// Declarative description of fake USB devices: what each node of the tree
// reports and which of its reading steps fail.
//
// Counts and numbers left unset follow the vectors: bNumConfigurations,
// bNumInterfaces and bNumEndpoints are the vector sizes, bInterfaceNumber is
// the interface's position and bAlternateSetting the setting's position.
// Texts live in the descriptors' text fields together with their string
// index (iManufacturer/manufacturerText, iConfiguration/configurationText,
// iInterface/interfaceText); the device answers string requests for those
// indices with them.

#include "usb/descriptors/configuration_descriptor.h"
#include "usb/descriptors/device_descriptor.h"
#include "usb/descriptors/endpoint_descriptor.h"
#include "usb/descriptors/interface_descriptor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace usbfake
{

struct EndpointSpec
{
    qx_usb::descriptors::EndpointDescriptor descriptor;
    bool missing = false; // getEndpoint gives none
    int readResult = 0;   // non-zero: readDescriptor fails
};

struct AltSettingSpec
{
    qx_usb::descriptors::InterfaceDescriptor descriptor;
    std::optional<uint8_t> numEndpoints;
    std::vector<EndpointSpec> endpoints;
    int readDescriptorResult = 0;
    int readStringResult = 0;
};

struct InterfaceSpec
{
    std::vector<AltSettingSpec> altSettings;
    std::optional<uint8_t> interfaceNumber;
    bool createFails = false;       // the configuration's createInterface gives none
    int classDescriptorsResult = 0; // what readClassDescriptors of a standard fake interface returns
    // Class-specific descriptor bytes behind the interface descriptor (for
    // example a DFU functional descriptor); fakes of typed interfaces read
    // them.
    std::vector<uint8_t> classDescriptors;
};

struct ConfigurationSpec
{
    qx_usb::descriptors::ConfigurationDescriptor descriptor;
    std::optional<uint8_t> numInterfaces;
    std::vector<InterfaceSpec> interfaces;
    bool createFails = false; // the device's createConfiguration gives none
    int readDescriptorResult = 0;
    int readStringResult = 0;
};

struct DeviceSpec
{
    qx_usb::descriptors::DeviceDescriptor descriptor;
    std::optional<uint8_t> numConfigurations;
    std::vector<ConfigurationSpec> configurations;
    uint8_t busAddress = 1;
    std::set<uint16_t> languageIds;
    // Further string descriptors by index (they override the texts of the
    // descriptors for the same index).
    std::map<uint8_t, std::string> strings;

    bool openFails = false; // the controller's createDevice gives none
    int readDeviceDescriptorResult = 0;
    int getLanguageIdsResult = 0;
    int readStringsResult = 0;
};

// Builders for the common cases.
EndpointSpec endpoint(uint8_t a_address, uint8_t a_attributes, uint16_t a_maxPacketSize = 64);
AltSettingSpec altSetting(uint8_t a_class, uint8_t a_subClass, uint8_t a_protocol = 0, uint8_t a_iInterface = 0,
                          const std::string& a_text = std::string(), std::vector<EndpointSpec> a_endpoints = {});
InterfaceSpec interfaceSpec(std::vector<AltSettingSpec> a_altSettings);
ConfigurationSpec configuration(uint8_t a_value, std::vector<InterfaceSpec> a_interfaces, uint8_t a_iConfiguration = 0,
                                const std::string& a_text = std::string());
DeviceSpec device(uint16_t a_vendorId, uint16_t a_productId, uint8_t a_busAddress,
                  std::vector<ConfigurationSpec> a_configurations = {});

} // namespace usbfake

#endif
