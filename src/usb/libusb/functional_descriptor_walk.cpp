/*
 * Steps through a chain of descriptors, adding each one's length byte to the offset, and copies
 * the first of type 0x21. That first match settles the result: if it is too short or cut off, no
 * later one is tried.
 */
#include "usb/libusb/functional_descriptor_walk.h"

#include <cstdint>

namespace qx_usb
{
namespace libusb
{

namespace
{
const uint8_t FunctionalDescriptorType = 0x21;
// bLength .. wTransferSize
const unsigned ShortestLength = 7;
// .. bcdDFUVersion
const unsigned FullLength = 9;

uint16_t littleEndian(const unsigned char* a_bytes)
{
    // The low byte comes first: 0x00 0x08 gives 0x0800, or 2048.
    return static_cast<uint16_t>(a_bytes[0] | (a_bytes[1] << 8));
}
} // namespace

int findFunctionalDescriptor(const unsigned char* a_extra, int a_length,
                             qx_usb::dfu::descriptors::FunctionalDescriptorData& a_descriptor)
{
    if (a_extra == nullptr || a_length < 1)
    {
        return 1;
    }
    const unsigned length = static_cast<unsigned>(a_length);
    unsigned offset = 0;
    // Each step needs the descriptor's length and type bytes.
    while (offset + 2 <= length)
    {
        const unsigned char* current = a_extra + offset;
        const unsigned descriptorLength = current[0];
        if (current[1] == FunctionalDescriptorType)
        {
            // The fields read must lie within the descriptor and within
            // the extra bytes.
            const unsigned used = descriptorLength < FullLength ? descriptorLength : FullLength;
            // The loop condition keeps offset below length, so the subtraction cannot wrap. With 7
            // bytes left, a length byte of 9 is refused and one of 7 is accepted.
            if (descriptorLength < ShortestLength || used > length - offset)
            {
                return 1;
            }
            a_descriptor.bLength = current[0];
            a_descriptor.bDescriptorType = current[1];
            a_descriptor.bmAttributes = current[2];
            a_descriptor.wDetachTimeOut = littleEndian(current + 3);
            a_descriptor.wTransferSize = littleEndian(current + 5);
            if (descriptorLength >= FullLength)
            {
                a_descriptor.bcdDFUVersion = littleEndian(current + 7);
            }
            return 0;
        }
        if (descriptorLength == 0)
        {
            // A zero length would never move the offset, and the loop would not end.
            return 1;
        }
        offset += descriptorLength;
    }
    return 1;
}

} // namespace libusb
} // namespace qx_usb
