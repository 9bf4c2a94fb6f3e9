#ifndef QFT_USB_DESCRIPTORS_STRING_DESCRIPTOR_H
#define QFT_USB_DESCRIPTORS_STRING_DESCRIPTOR_H

#include "usb/descriptors/descriptor_base.h"

#include <cstdint>
#include <set>

namespace qx_usb
{
namespace descriptors
{

// A string descriptor seen as a set of 16-bit values.
template <typename SetT>
class StringDescriptorT : public DescriptorBaseT<3, 0>
{
public:
    StringDescriptorT() = default;
    StringDescriptorT(const StringDescriptorT&) = default;
    StringDescriptorT& operator=(const StringDescriptorT&) = default;

    SetT values;
};

// String descriptor 0: the language ids the device offers, ascending.
class StringDescriptorZero : public StringDescriptorT<std::set<uint16_t>>
{
public:
    StringDescriptorZero() = default;
    StringDescriptorZero(const StringDescriptorZero&) = default;
    StringDescriptorZero& operator=(const StringDescriptorZero&) = default;
};

} // namespace descriptors
} // namespace qx_usb

#endif
