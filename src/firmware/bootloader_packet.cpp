/*
 * Turns the packets of the flash transfer into big-endian bytes and back, and computes and checks
 * their CRC-32. The classes build on each other: the base handles the common header, the firmware
 * packet adds an address at byte 12 and the response a status at byte 16, each calling its
 * parent's serialize() or parse() first. Checksums are always taken over serialized bytes, using
 * the offset and payload length found in those bytes. Parsing only fills the fields, so a response
 * has to be parsed first and then asked through isOk() or isError().
 */
#include "firmware/bootloader_packet.h"

#include "utilities/big_endian.h"
#include "utilities/crc32.h"

namespace NFirmware
{

namespace
{
// Byte 8 is the first one after the magic and the checksum field, so a checksum taken from here
// does not cover itself.
const quint16 TOOL_CHECKSUM_OFFSET = 8;
}

CBootloaderProtocolPacket::CBootloaderProtocolPacket(quint32 a_ui32MagicNumber, quint32 a_ui32Checksum,
                                                     quint16 a_ui16ChecksumOffset, quint16 a_ui16PayloadLength)
    : magicNumber(a_ui32MagicNumber),
      checksum(a_ui32Checksum),
      checksumOffset(a_ui16ChecksumOffset),
      payloadLength(a_ui16PayloadLength)
{
}

bool CBootloaderProtocolPacket::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    // Too little room returns false before a byte is written.
    if (a_ui8Size < HEADER_LENGTH)
        return false;
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 0, magicNumber);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 4, checksum);
    NUtilities::writeBigEndian<quint16>(a_pui8Buffer + 8, checksumOffset);
    NUtilities::writeBigEndian<quint16>(a_pui8Buffer + 10, payloadLength);
    return true;
}

// Takes the fields as they come: neither the magic nor the checksum is judged here.
bool CBootloaderProtocolPacket::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size < HEADER_LENGTH)
        return false;
    magicNumber = NUtilities::readBigEndian<quint32>(a_pui8Data + 0);
    checksum = NUtilities::readBigEndian<quint32>(a_pui8Data + 4);
    checksumOffset = NUtilities::readBigEndian<quint16>(a_pui8Data + 8);
    payloadLength = NUtilities::readBigEndian<quint16>(a_pui8Data + 10);
    return true;
}

// Reads four bytes without a length check, so the caller must have made sure of them.
bool CBootloaderProtocolPacket::isKnownMagic(const quint8* a_pui8Data)
{
    const quint32 ui32Magic = NUtilities::readBigEndian<quint32>(a_pui8Data);
    return ui32Magic == MAGIC_QXFP || ui32Magic == MAGIC_QXFR;
}

namespace
{

// The CRC-32 of the range the checksum covers, when the packet header is
// readable, its magic known and the range within the bytes held.
bool coveredChecksum(const quint8* a_pui8Serialized, quint32 a_ui32Available, quint32* a_pui32Checksum)
{
    if (a_pui8Serialized == nullptr || a_ui32Available < CBootloaderProtocolPacket::HEADER_LENGTH)
        return false;
    if (!CBootloaderProtocolPacket::isKnownMagic(a_pui8Serialized))
        return false;
    // The offset counts from the start of the packet, but the payload length counts from the end
    // of the header. Offset 8 with payload length 8 covers bytes 8 to 19, twelve in all.
    const quint32 ui32Begin = NUtilities::readBigEndian<quint16>(a_pui8Serialized + 8);
    const quint32 ui32End = CBootloaderProtocolPacket::HEADER_LENGTH + NUtilities::readBigEndian<quint16>(a_pui8Serialized + 10);
    // Both values come from the packet itself, so the range is checked before the CRC reads it. An
    // empty range, with begin equal to end, is accepted.
    if (ui32End > a_ui32Available || ui32Begin > ui32End)
        return false;
    *a_pui32Checksum = NCRC::CCRC32::instance().calc(a_pui8Serialized + ui32Begin, ui32End - ui32Begin);
    return true;
}

} // namespace

// Returns 0 when no checksum can be formed, which looks the same as a CRC that happens to be 0;
// verifyChecksum() keeps the two cases apart.
quint32 CBootloaderProtocolPacket::computeChecksum(const quint8* a_pui8Serialized, quint32 a_ui32Available)
{
    quint32 ui32Checksum = 0;
    return coveredChecksum(a_pui8Serialized, a_ui32Available, &ui32Checksum) ? ui32Checksum : 0;
}

// The comparison is with this object's checksum field, not with bytes 4 to 7 of the buffer, so the
// object must already hold the packet's fields.
bool CBootloaderProtocolPacket::verifyChecksum(const quint8* a_pui8Serialized, quint32 a_ui32Available) const
{
    quint32 ui32Checksum = 0;
    return coveredChecksum(a_pui8Serialized, a_ui32Available, &ui32Checksum) && ui32Checksum == checksum;
}

CFirmwarePacket::CFirmwarePacket() : CBootloaderProtocolPacket(MAGIC, 0, 0, 0), address(0)
{
}

CFirmwarePacket::CFirmwarePacket(quint32 a_ui32MagicNumber, quint32 a_ui32Checksum, quint16 a_ui16ChecksumOffset,
                                 quint16 a_ui16PayloadLength, quint32 a_ui32Address)
    : CBootloaderProtocolPacket(a_ui32MagicNumber, a_ui32Checksum, a_ui16ChecksumOffset, a_ui16PayloadLength),
      address(a_ui32Address)
{
}

bool CFirmwarePacket::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    if (a_ui8Size < FIXED_LENGTH)
        return false;
    // The size test above covers the header too, so this call cannot fail and its result is not
    // looked at. Data after the address is not written here; sendData() reads it into the buffer
    // itself.
    CBootloaderProtocolPacket::serialize(a_pui8Buffer, HEADER_LENGTH);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 12, address);
    return true;
}

bool CFirmwarePacket::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size < FIXED_LENGTH)
        return false;
    CBootloaderProtocolPacket::parse(a_pui8Data, HEADER_LENGTH);
    address = NUtilities::readBigEndian<quint32>(a_pui8Data + 12);
    return true;
}

// Leaves the checksum as it was; for a response, updateAddress() also renews it.
void CFirmwarePacket::setAddress(quint32 a_ui32Address)
{
    address = a_ui32Address;
}

bool CFirmwarePacket::isFirmwarePacket(const quint8* a_pui8Data)
{
    return NUtilities::readBigEndian<quint32>(a_pui8Data) == MAGIC;
}

// The payload length of 0 keeps isOk() and isError() false until parse() has filled in a real
// response.
CFirmwarePacketResponse::CFirmwarePacketResponse()
    : CFirmwarePacket(MAGIC, 0, TOOL_CHECKSUM_OFFSET, 0, 0), status(0)
{
}

CFirmwarePacketResponse::CFirmwarePacketResponse(quint32 a_ui32Address, quint32 a_ui32Status)
    : CFirmwarePacket(MAGIC, 0, TOOL_CHECKSUM_OFFSET, PAYLOAD_LENGTH, a_ui32Address), status(a_ui32Status)
{
    // Done in the body because the checksum covers the address and status, which must be set by
    // then.
    checksum = calcChecksum();
}

bool CFirmwarePacketResponse::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    if (a_ui8Size < LENGTH)
        return false;
    CFirmwarePacket::serialize(a_pui8Buffer, FIXED_LENGTH);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 16, status);
    return true;
}

bool CFirmwarePacketResponse::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    // The length is tested first because isResponse() reads four bytes. On a refusal all fields
    // keep their former values.
    if (a_ui8Size < LENGTH || !isResponse(a_pui8Data))
        return false;
    CFirmwarePacket::parse(a_pui8Data, FIXED_LENGTH);
    status = NUtilities::readBigEndian<quint32>(a_pui8Data + 16);
    return true;
}

void CFirmwarePacketResponse::updateAddress(quint32 a_ui32Address)
{
    setAddress(a_ui32Address);
    checksum = calcChecksum();
}

void CFirmwarePacketResponse::updateStatus(quint32 a_ui32Status)
{
    status = a_ui32Status;
    checksum = calcChecksum();
}

// The scratch copy still holds the old checksum in bytes 4 to 7, but with the offset of 8 set by
// the constructors these lie outside the range and do not affect the result.
quint32 CFirmwarePacketResponse::calcChecksum() const
{
    quint8 aui8Scratch[LENGTH] = {};
    serialize(aui8Scratch, LENGTH);
    return computeChecksum(aui8Scratch, LENGTH);
}

bool CFirmwarePacketResponse::isChecksumValid() const
{
    // A shorter length would leave fields out of the checksum: with 0 the range ends at byte 12,
    // and neither address nor status would be covered.
    if (payloadLength != PAYLOAD_LENGTH)
        return false;
    // The fields make up the whole response, so serializing them again restores the bytes that
    // were parsed.
    quint8 aui8Scratch[LENGTH] = {};
    serialize(aui8Scratch, LENGTH);
    return verifyChecksum(aui8Scratch, LENGTH);
}

bool CFirmwarePacketResponse::isOk() const
{
    return isChecksumValid() && status == 0;
}

// A status other than 0 or 1, or a bad checksum, makes both isOk() and isError() false, so one is
// not the opposite of the other.
bool CFirmwarePacketResponse::isError() const
{
    return isChecksumValid() && status == 1;
}

bool CFirmwarePacketResponse::isResponse(const quint8* a_pui8Data)
{
    return NUtilities::readBigEndian<quint32>(a_pui8Data) == MAGIC;
}

} // namespace NFirmware
