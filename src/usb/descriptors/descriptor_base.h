/*
 * Gives descriptor classes their common header: the template arguments serve as compile-time
 * constants and also fill the two stored header bytes on construction.
 */
#ifndef QFT_USB_DESCRIPTORS_DESCRIPTOR_BASE_H
#define QFT_USB_DESCRIPTORS_DESCRIPTOR_BASE_H

#include <cstdint>

namespace qx_usb
{
namespace descriptors
{

// The two bytes every USB descriptor begins with.
struct DescriptorDefinition
{
    uint8_t bLength = 0;
    uint8_t bDescriptorType = 0;
};

// Carries a descriptor's type and length as compile-time values.
template <uint8_t TYPE, uint8_t LENGTH>
struct DescriptorDefinitionT
{
    static constexpr uint8_t descriptorType = TYPE;
    static constexpr uint8_t descriptorLength = LENGTH;
};

// Empty: it adds no data to a descriptor.
struct DescriptorBuffer
{
};

template <uint8_t TYPE, uint8_t LENGTH>
class DescriptorBaseT : public DescriptorDefinition, public DescriptorDefinitionT<TYPE, LENGTH>, public DescriptorBuffer
{
public:
    DescriptorBaseT()
    {
        bLength = LENGTH;
        bDescriptorType = TYPE;
    }

    // Reads the stored byte, not the constant, so a later change to bDescriptorType shows here.
    virtual uint8_t getDescriptorType() const
    {
        return bDescriptorType;
    }
    virtual ~DescriptorBaseT() = default;
    virtual uint8_t getLength() const
    {
        return bLength;
    }
    virtual uint8_t getBufferLength() const
    {
        return bLength;
    }

protected:
    // Protected, so only derived classes can copy this part and a descriptor cannot be sliced into
    // a bare base object.
    DescriptorBaseT(const DescriptorBaseT&) = default;
    DescriptorBaseT& operator=(const DescriptorBaseT&) = default;
};

} // namespace descriptors
} // namespace qx_usb

#endif
