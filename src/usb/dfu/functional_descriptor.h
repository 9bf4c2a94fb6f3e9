#ifndef QFT_USB_DFU_FUNCTIONAL_DESCRIPTOR_H
#define QFT_USB_DFU_FUNCTIONAL_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>

namespace qx_usb
{
namespace dfu
{
namespace descriptors
{

// The DFU functional descriptor (type 0x21) of a DFU interface.
class FunctionalDescriptorData : public qx_usb::descriptors::DescriptorBaseT<0x21, 9>
{
public:
    FunctionalDescriptorData() = default;
    FunctionalDescriptorData(const FunctionalDescriptorData&) = default;
    FunctionalDescriptorData& operator=(const FunctionalDescriptorData&) = default;

    uint8_t bmAttributes = 0;
    uint16_t wDetachTimeOut = 0;
    uint16_t wTransferSize = 0;
    uint16_t bcdDFUVersion = 0;
};

} // namespace descriptors
} // namespace dfu
} // namespace qx_usb

#endif
