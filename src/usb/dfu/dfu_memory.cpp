/*
 * Turns the layout text of a DFU memory, such as "@ZOV_FIRMWARE /0x08000000/480*001Kg", into a
 * name and a list of segments. DfuMemory::parse cuts the text at '@' and then at '/', and passes
 * each pair of address and sector group to readHex32 and readSectorGroup, which refuse values that
 * are too large instead of letting them wrap. DfuMemoryZOV::parse runs that first and then looks
 * for a known memory word in the same text to set the type.
 */
#include "usb/dfu/dfu_memory.h"

namespace qx_usb
{
namespace dfu
{

namespace
{

// Splits at every separator, keeping empty parts.
template <typename IsSeparatorT>
std::vector<std::string> split(const std::string& a_text, IsSeparatorT a_isSeparator)
{
    std::vector<std::string> parts;
    std::string part;
    for (char character : a_text)
    {
        if (a_isSeparator(character))
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part.push_back(character);
        }
    }
    // The last part is added even when it is empty, so n separators give n + 1 parts. The size
    // checks of the callers count on this: "@a" cut at '@' gives an empty part and "a".
    parts.push_back(part);
    return parts;
}

std::vector<std::string> split(const std::string& a_text, char a_separator)
{
    return split(a_text, [a_separator](char a_character) { return a_character == a_separator; });
}

// The same set as isspace in the C locale, but independent of the current locale and well defined
// for negative char values.
bool isBlank(char a_character)
{
    return a_character == ' ' || a_character == '\t' || a_character == '\n' || a_character == '\v' ||
           a_character == '\f' || a_character == '\r';
}

int hexDigit(char a_character)
{
    if (a_character >= '0' && a_character <= '9')
    {
        return a_character - '0';
    }
    if (a_character >= 'a' && a_character <= 'f')
    {
        return a_character - 'a' + 10;
    }
    if (a_character >= 'A' && a_character <= 'F')
    {
        return a_character - 'A' + 10;
    }
    return -1;
}

// Leading blanks, an optional 0x or 0X, hexadecimal digits up to the first
// other character; no digits read as 0. False when the value needs more
// than 32 bits.
bool readHex32(const std::string& a_field, uint32_t& a_value)
{
    size_t position = 0;
    while (position < a_field.size() && isBlank(a_field[position]))
    {
        ++position;
    }
    // A prefix without a digit behind it is the digit 0 followed by junk.
    if (position + 2 < a_field.size() && a_field[position] == '0' &&
        (a_field[position + 1] == 'x' || a_field[position + 1] == 'X') && hexDigit(a_field[position + 2]) >= 0)
    {
        position += 2;
    }
    // The value is at most 0xFFFFFFFF before each step, so 64 bits hold the next one and the check
    // sees an overflow before anything wraps. "0x1F" gives 1, then 31.
    uint64_t value = 0;
    for (; position < a_field.size(); ++position)
    {
        const int digit = hexDigit(a_field[position]);
        if (digit < 0)
        {
            break;
        }
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
        {
            return false;
        }
    }
    a_value = static_cast<uint32_t>(value);
    return true;
}

// Leading blanks, an optional sign, decimal digits up to the first other
// character; no digits read as 0. False for a negative value or one above
// a_maximum.
bool readDecimal(const std::string& a_field, uint32_t a_maximum, uint32_t& a_value)
{
    size_t position = 0;
    while (position < a_field.size() && isBlank(a_field[position]))
    {
        ++position;
    }
    bool negative = false;
    if (position < a_field.size() && (a_field[position] == '+' || a_field[position] == '-'))
    {
        negative = a_field[position] == '-';
        ++position;
    }
    uint64_t value = 0;
    for (; position < a_field.size(); ++position)
    {
        const char character = a_field[position];
        if (character < '0' || character > '9')
        {
            break;
        }
        value = value * 10 + static_cast<uint64_t>(character - '0');
        // Checking after each digit keeps the value small however long the field is. With a
        // maximum of 0xFFFF, "65536" passes as 6553 and is refused at the last digit.
        if (value > a_maximum)
        {
            return false;
        }
    }
    // "-0" is let through as 0; any other negative number is refused.
    if (negative && value != 0)
    {
        return false;
    }
    a_value = static_cast<uint32_t>(value);
    return true;
}

// One sector group "<count>*<size><multiplier><permission>", e.g. 480*001Kg.
bool readSectorGroup(const std::string& a_group, uint32_t a_address, std::vector<DfuMemorySegment>& a_segments)
{
    const std::vector<std::string> parts = split(a_group, '*');
    // The last two characters are the multiplier and the permission, so the part behind '*' needs
    // at least a third one for the size. "4*Kg" is refused.
    if (parts.size() != 2 || parts[1].size() <= 2)
    {
        return false;
    }
    const std::string& sizePart = parts[1];

    uint32_t sectorCount = 0;
    if (!readDecimal(parts[0], 0xFFFF, sectorCount))
    {
        return false;
    }

    // The letter is stored as its distance from 'a', so 'a' becomes 0 and 'g' becomes 6.
    const char permissionLetter = sizePart[sizePart.size() - 1];
    if (permissionLetter < 'a' || permissionLetter > 'g')
    {
        return false;
    }

    uint32_t multiplier = 0;
    switch (sizePart[sizePart.size() - 2])
    {
    case 'B':
        multiplier = 1;
        break;
    case 'K':
        multiplier = 1024;
        break;
    default:
        multiplier = 0;
        break;
    }

    uint32_t size = 0;
    if (!readDecimal(sizePart.substr(0, sizePart.size() - 2), 0xFFFF, size))
    {
        return false;
    }
    const uint32_t sectorSize = size * multiplier; // at most 0xFFFF * 1024
    // The segment takes a 16-bit sector size: 63K is 64512 and passes, 64K is 65536 and would be
    // cut to 0, so it is refused.
    if (sectorSize > 0xFFFF)
    {
        return false;
    }

    a_segments.emplace_back(a_address, static_cast<uint16_t>(sectorCount), static_cast<uint16_t>(sectorSize),
                            static_cast<uint8_t>(permissionLetter - 'a'));
    return true;
}

} // namespace

int DfuMemory::parse(const std::string& a_text)
{
    if (a_text.empty())
    {
        return -1;
    }
    const std::vector<std::string> parts = split(a_text, '@');
    // Two parts with an empty first one mean that the text starts with '@' and holds no other.
    if (parts.size() != 2 || !parts[0].empty())
    {
        return -1;
    }
    std::vector<std::string> fields = split(parts[1], '/');
    // The least that can be used is a name, one address and one sector group.
    if (fields.size() < 3 || fields[0].empty())
    {
        return -1;
    }
    name = fields[0];

    // One good pair is enough for success; pairs that cannot be read are skipped. Segments are
    // appended to those the object already holds.
    int result = -1;
    // Pairs of an address and one sector group; an odd field at the end is
    // ignored.
    for (size_t index = 1; index + 1 < fields.size(); index += 2)
    {
        uint32_t address = 0;
        if (readHex32(fields[index], address) && readSectorGroup(fields[index + 1], address, segments))
        {
            result = 0;
        }
    }
    return result;
}

int DfuMemoryZOV::parse(const std::string& a_text)
{
    const int result = DfuMemory::parse(a_text);
    if (result != 0)
    {
        return result;
    }
    // Reset only after the layout was read, so a text that fails in DfuMemory::parse leaves the
    // earlier type in place.
    type = Unknown;
    // The cut is at blanks and '@' but not at '/', so the word needs a blank or the end of the
    // text behind it: "@ZOV_CIC /0x0" yields "ZOV_CIC", while "@ZOV_CIC/0x0" yields "ZOV_CIC/0x0"
    // and does not match.
    const std::vector<std::string> words =
        split(a_text, [](char a_character) { return a_character == ' ' || a_character == '@'; });
    for (const std::string& word : words)
    {
        if (word == "ZOV_FIRMWARE")
        {
            type = Firmware;
            return 0;
        }
        if (word == "ZOV_CIC")
        {
            type = Cic;
            return 0;
        }
    }
    // The layout was valid but names no known memory: name and segments stay filled while type is
    // Unknown.
    return -1;
}

} // namespace dfu
} // namespace qx_usb
