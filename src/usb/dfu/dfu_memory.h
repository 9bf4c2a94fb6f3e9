#ifndef QFT_USB_DFU_DFU_MEMORY_H
#define QFT_USB_DFU_DFU_MEMORY_H

#include <cstdint>
#include <string>
#include <vector>

namespace qx_usb
{
namespace dfu
{

// One address range of a DfuSe memory: sectorCount sectors of sectorSize
// bytes from address on.
struct DfuMemorySegment
{
    DfuMemorySegment(uint32_t a_address, uint16_t a_sectorCount, uint16_t a_sectorSize, uint8_t a_permission)
        : address(a_address), sectorCount(a_sectorCount), sectorSize(a_sectorSize), permission(a_permission)
    {
    }

    uint32_t address;
    uint16_t sectorCount;
    uint16_t sectorSize;
    // The permission letter's distance from 'a' ('a' 0 ... 'g' 6).
    uint8_t permission;
};

// A DfuSe memory layout as an alternate setting's interface text describes
// it, e.g. "@ZOV_FIRMWARE /0x8000/480*001Kg": a name, then pairs of a start
// address and one sector group.
class DfuMemory
{
public:
    DfuMemory() = default;
    virtual ~DfuMemory() = default;

    // 0 when at least one segment was read, -1 otherwise. Sets the name and
    // appends to the segments. The text comes from a device: a field out of
    // range (an address beyond 32 bits, a count or size beyond 16 bits, a
    // negative number, a permission letter outside 'a'..'g') adds no
    // segment.
    virtual int parse(const std::string& a_text);

    std::string name;
    std::vector<DfuMemorySegment> segments;
};

// A layout classified by its name as one of the two memories of the boot
// program.
class DfuMemoryZOV : public DfuMemory
{
public:
    enum Type : int32_t
    {
        Unknown = -1,
        Firmware = 1, // "ZOV_FIRMWARE"
        Cic = 2       // "ZOV_CIC"
    };

    DfuMemoryZOV() = default;
    ~DfuMemoryZOV() override = default;

    // The base parse, then the classification: 0 when the text parsed and
    // names one of the two memories as a whole word, -1 when it names
    // neither, the base result when the base parse failed (type unchanged).
    int parse(const std::string& a_text) override;

    int32_t type = Unknown;
};

} // namespace dfu
} // namespace qx_usb

#endif
