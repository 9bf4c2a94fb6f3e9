#ifndef QFT_TESTS_DFUSIM_SIM_DESCRIPTORS_H
#define QFT_TESTS_DFUSIM_SIM_DESCRIPTORS_H

// The raw descriptor bytes of the simulated device, as a transport serves
// them (a umockdev "descriptors" attribute, GET_DESCRIPTOR answers).

#include "dfusim/sim_config.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NDfuSim
{

// The DfuSe memory-layout texts of the two alternate settings.
std::string firmwareLayoutText(const CDfuSimConfig& a_roConfig);
std::string cicLayoutText(const CDfuSimConfig& a_roConfig);

// 18-byte device descriptor.
std::vector<std::uint8_t> buildDeviceDescriptor(const CDfuSimConfig& a_roConfig, EMode a_eMode);
// The one configuration: configuration descriptor, the DFU interface's two
// alternate settings (bInterfaceProtocol 1 or 2 after the mode) and the
// functional descriptor behind the last one.
std::vector<std::uint8_t> buildConfigurationDescriptor(const CDfuSimConfig& a_roConfig, EMode a_eMode);
// Device descriptor followed by the configuration.
std::vector<std::uint8_t> buildDescriptors(const CDfuSimConfig& a_roConfig, EMode a_eMode);
// 9-byte DFU functional descriptor.
std::vector<std::uint8_t> buildFunctionalDescriptor(const CDfuSimConfig& a_roConfig);

// String descriptor of 16-bit code units; longer texts are cut at 126 units.
std::vector<std::uint8_t> buildStringDescriptor(const std::vector<std::uint16_t>& a_oUnits);
// Of an 8-bit (Latin-1) text.
std::vector<std::uint8_t> buildStringDescriptor(const std::string& a_strText);
// String descriptor 0.
std::vector<std::uint8_t> buildLanguageIdsDescriptor(const std::vector<std::uint16_t>& a_oLanguageIds);

} // namespace NDfuSim

#endif
