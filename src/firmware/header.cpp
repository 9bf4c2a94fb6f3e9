/*
 * Converts a flash file header between its fields and the 48-byte big-endian form, names its type,
 * checks its flash start address and compares headers field by field. serialize and parse share
 * the same offsets and leave the version and device id bytes to those classes.
 * checkFlashStartAddress works on the fields alone, so a header must be parsed or filled in before
 * its result means anything.
 */
#include "firmware/header.h"

#include "firmware/ordering.h"
#include "utilities/big_endian.h"

namespace NFirmware
{

namespace
{

const char* const TYPE_FIRMWARE = "firmware";
const char* const TYPE_BOOTLOADER = "bootloader";
const char* const TYPE_BOOTLOADER_UPDATER = "bootloader updater";
const char* const TYPE_MANUFACTURING = "manufacturing";
const char* const TYPE_UNKNOWN = "unknown";

// The offsets follow from the field sizes: two versions of 8 bytes each fill 24 to 39, the device
// id takes 40 to 43, and the last integer ends the header at 48. serialize and parse both use
// them, so a change here moves the field in both directions.
const quint32 VERSION_OFFSET_SOFTWARE = 24;
const quint32 VERSION_OFFSET_HARDWARE = 32;
const quint32 DEVICE_ID_OFFSET = 40;
const quint32 OFFSET_NEXT_HEADER_OFFSET = 44;

// The one address accepted for a bootloader, whatever its device.
const quint32 BOOTLOADER_FLASH_START = 0xD0u;

// How a rule's address is meant: as the exact value, or as a bound the start address must exceed.
enum ERule
{
    E_RULE_EQUALS,
    E_RULE_ABOVE
};

// One row of the table below. Family and number select the row; the manufacturer plays no part in
// the choice.
struct TFlashStartRule
{
    quint8 ui8Family;
    quint16 ui16Number;
    ERule eRule;
    quint32 ui32Address;
};

// Where the image of a firmware (or any non-bootloader) file must start,
// by device family and model number.
const TFlashStartRule FLASH_START_RULES[] = {
    {1, 1, E_RULE_EQUALS, 0x20000u},
    {1, 4, E_RULE_EQUALS, 0x100000u},
    {1, 13, E_RULE_ABOVE, 0x8003FFFu},
    {1, 5, E_RULE_EQUALS, 0x30000u},
    {1, 6, E_RULE_EQUALS, 0x30000u},
    {1, 7, E_RULE_EQUALS, 0x30000u},
    {1, 9, E_RULE_EQUALS, 0x30000u},
    {1, 10, E_RULE_EQUALS, 0x30000u},
    {1, 11, E_RULE_EQUALS, 0x30000u},
    {1, 12, E_RULE_EQUALS, 0x30000u},
    {1, 15, E_RULE_EQUALS, 0x30000u},
    {1, 16, E_RULE_EQUALS, 0x30000u},
    {2, 1, E_RULE_EQUALS, 0x30000u},
    {2, 2, E_RULE_EQUALS, 0x30000u},
    {3, 1, E_RULE_EQUALS, 0x30000u},
    {4, 6, E_RULE_EQUALS, 0x30000u},
    {5, 1, E_RULE_EQUALS, 0x30000u},
    {5, 3, E_RULE_EQUALS, 0x30000u},
};

} // namespace

// Versions and device id have no parameters here and start as zeros; they are filled by the
// setters or by parse.
CHeader::CHeader(quint32 a_ui32MagicNumber, quint32 a_ui32FlashStartAddress, quint32 a_ui32BinaryStartAddress,
                 quint32 a_ui32Offset, quint32 a_ui32Size, quint32 a_ui32Checksum, quint32 a_ui32OffsetNextHeader)
    : magicNumber(a_ui32MagicNumber),
      flashStartAddress(a_ui32FlashStartAddress),
      binaryStartAddress(a_ui32BinaryStartAddress),
      offset(a_ui32Offset),
      size(a_ui32Size),
      checksum(a_ui32Checksum),
      softwareVersionNumber(0, 0, 0, 0),
      hardwareVersionNumber(0, 0, 0, 0),
      deviceID(0, 0, 0),
      offsetNextHeader(a_ui32OffsetNextHeader)
{
}

quint32 CHeader::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    // The size must match exactly; a larger buffer is refused as well, so callers pass HEADER_SIZE
    // and not their buffer's capacity.
    if (a_ui8Size != HEADER_SIZE)
        return 3;
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 0, magicNumber);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 4, flashStartAddress);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 8, binaryStartAddress);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 12, offset);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 16, size);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 20, checksum);
    const quint8 ui8VersionSize = static_cast<quint8>(CVersion::getSize());
    // A failure here or below returns with the earlier fields already in the buffer, so the buffer
    // is usable only when the result is 1.
    if (softwareVersionNumber.serialize(a_pui8Buffer + VERSION_OFFSET_SOFTWARE, ui8VersionSize) != 1)
        return 0;
    if (hardwareVersionNumber.serialize(a_pui8Buffer + VERSION_OFFSET_HARDWARE, ui8VersionSize) != 1)
        return 0;
    if (deviceID.serialize(a_pui8Buffer + DEVICE_ID_OFFSET, static_cast<quint8>(CDeviceID::getSize())) != 1)
        return 0;
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + OFFSET_NEXT_HEADER_OFFSET, offsetNextHeader);
    return 1;
}

quint32 CHeader::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size != HEADER_SIZE)
        return 3;
    magicNumber = NUtilities::readBigEndian<quint32>(a_pui8Data + 0);
    flashStartAddress = NUtilities::readBigEndian<quint32>(a_pui8Data + 4);
    binaryStartAddress = NUtilities::readBigEndian<quint32>(a_pui8Data + 8);
    offset = NUtilities::readBigEndian<quint32>(a_pui8Data + 12);
    size = NUtilities::readBigEndian<quint32>(a_pui8Data + 16);
    checksum = NUtilities::readBigEndian<quint32>(a_pui8Data + 20);

    const quint8 ui8VersionSize = static_cast<quint8>(CVersion::getSize());
    // A version's parse fails only on a wrong size, and getSize() supplies the size it tests for,
    // so the result is not looked at.
    softwareVersionNumber.parse(a_pui8Data + VERSION_OFFSET_SOFTWARE, ui8VersionSize);
    hardwareVersionNumber.parse(a_pui8Data + VERSION_OFFSET_HARDWARE, ui8VersionSize);
    deviceID.parse(a_pui8Data + DEVICE_ID_OFFSET, static_cast<quint8>(CDeviceID::getSize()));

    offsetNextHeader = NUtilities::readBigEndian<quint32>(a_pui8Data + OFFSET_NEXT_HEADER_OFFSET);
    return 1;
}

// Maps the magic to its text. Any magic outside the four file types, including the 0 of a default
// header, gives the unknown text.
const char* CHeader::getTypeString() const
{
    switch (magicNumber)
    {
    case MAGIC_QXFW:
        return TYPE_FIRMWARE;
    case MAGIC_QXBL:
        return TYPE_BOOTLOADER;
    case MAGIC_BLUP:
        return TYPE_BOOTLOADER_UPDATER;
    case MAGIC_QXMF:
        return TYPE_MANUFACTURING;
    default:
        return TYPE_UNKNOWN;
    }
}

// Decides by magic first and by device second. Bootloader and updater files never reach the table;
// every other magic, even an unknown one, is judged by the row for its device.
quint32 CHeader::checkFlashStartAddress() const
{
    if (magicNumber == MAGIC_QXBL)
        return (flashStartAddress == BOOTLOADER_FLASH_START) ? 1 : 0;
    // An updater passes with any start address.
    if (magicNumber == MAGIC_BLUP)
        return 1;
    for (const TFlashStartRule& roRule : FLASH_START_RULES)
    {
        // The first row with the same family and number settles the result, so a second row for
        // the same pair would have no effect.
        if (roRule.ui8Family != deviceID.getFamily() || roRule.ui16Number != deviceID.getNumber())
            continue;
        // For family 1, number 13 the bound is exclusive: 0x8003FFF gives 0 and 0x8004000 gives 1.
        // An exact rule such as 0x30000 for family 2, number 1 accepts that value alone.
        const bool bValid = (roRule.eRule == E_RULE_EQUALS) ? (flashStartAddress == roRule.ui32Address)
                                                            : (flashStartAddress > roRule.ui32Address);
        return bValid ? 1 : 0;
    }
    // No row matched, as for family 1, number 2. This is kept apart from 0 so that callers can
    // tell an unlisted device from a wrong address.
    return 2;
}

// This and the other integer comparisons go through compareValues instead of subtracting: 0 -
// 0xFFFFFFFF wraps to 1 in 32 bits and would give the wrong order.
int CHeader::compareMagicNumber(const CHeader& a_roOther) const
{
    return compareValues(magicNumber, a_roOther.magicNumber);
}

int CHeader::compareFlashStartAddress(const CHeader& a_roOther) const
{
    return compareValues(flashStartAddress, a_roOther.flashStartAddress);
}

int CHeader::compareBinaryStartAddress(const CHeader& a_roOther) const
{
    return compareValues(binaryStartAddress, a_roOther.binaryStartAddress);
}

int CHeader::compareOffset(const CHeader& a_roOther) const
{
    return compareValues(offset, a_roOther.offset);
}

int CHeader::compareSize(const CHeader& a_roOther) const
{
    return compareValues(size, a_roOther.size);
}

// Versions are ordered by their own compare, from major down to revision.
int CHeader::compareSoftwareVersionNumber(const CHeader& a_roOther) const
{
    return softwareVersionNumber.compare(a_roOther.softwareVersionNumber);
}

int CHeader::compareHardwareVersionNumber(const CHeader& a_roOther) const
{
    return hardwareVersionNumber.compare(a_roOther.hardwareVersionNumber);
}

int CHeader::compareChecksum(const CHeader& a_roOther) const
{
    return compareValues(checksum, a_roOther.checksum);
}

int CHeader::compareDeviceID(const CHeader& a_roOther) const
{
    return deviceID.compare(a_roOther.deviceID);
}

int CHeader::compareOffsetNextHeader(const CHeader& a_roOther) const
{
    return compareValues(offsetNextHeader, a_roOther.offsetNextHeader);
}

// Equal means all ten fields agree, checksum and next-header offset included; the chain stops at
// the first difference. A field added to the class has to be added here too, or headers differing
// only in it would compare equal.
bool CHeader::operator==(const CHeader& a_roOther) const
{
    return compareMagicNumber(a_roOther) == 0 && compareFlashStartAddress(a_roOther) == 0 &&
           compareBinaryStartAddress(a_roOther) == 0 && compareOffset(a_roOther) == 0 &&
           compareSize(a_roOther) == 0 && compareSoftwareVersionNumber(a_roOther) == 0 &&
           compareHardwareVersionNumber(a_roOther) == 0 && compareChecksum(a_roOther) == 0 &&
           compareDeviceID(a_roOther) == 0 && compareOffsetNextHeader(a_roOther) == 0;
}

} // namespace NFirmware
