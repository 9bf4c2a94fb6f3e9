#ifndef QFT_FIRMWARE_BOOTLOADER_PACKET_H
#define QFT_FIRMWARE_BOOTLOADER_PACKET_H

#include "firmware/magic_numbers.h"

#include <QtGlobal>

namespace NFirmware
{

// The 12-byte header shared by the packets of the serial bootloader
// transfer, big-endian:
//   0 magic ("QXFP" or "QXFR"), 4 checksum, 8 checksum offset,
//   10 payload length (bytes after byte 11).
// The checksum is the CRC-32 of the bytes from the checksum offset up to,
// not including, 12 + payload length.
class CBootloaderProtocolPacket
{
public:
    static constexpr quint32 HEADER_LENGTH = 12;

    CBootloaderProtocolPacket(quint32 a_ui32MagicNumber, quint32 a_ui32Checksum, quint16 a_ui16ChecksumOffset,
                              quint16 a_ui16PayloadLength);
    virtual ~CBootloaderProtocolPacket() = default;

    // a_ui8Size is the room for the fixed fields: too little gives false
    // and leaves buffer and object as they were.
    virtual bool serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const;
    // The magic is taken as it comes.
    virtual bool parse(const quint8* a_pui8Data, quint8 a_ui8Size);

    quint32 getMagicNumber() const { return magicNumber; }
    void setMagicNumber(quint32 a_ui32Value) { magicNumber = a_ui32Value; }
    quint32 getChecksum() const { return checksum; }
    void setChecksum(quint32 a_ui32Value) { checksum = a_ui32Value; }
    quint16 getChecksumOffset() const { return checksumOffset; }
    void setChecksumOffset(quint16 a_ui16Value) { checksumOffset = a_ui16Value; }
    quint16 getPayloadLength() const { return payloadLength; }
    void setPayloadLength(quint16 a_ui16Value) { payloadLength = a_ui16Value; }

    // Bytes 0-3 are "QXFP" or "QXFR"; reads exactly four bytes.
    static bool isKnownMagic(const quint8* a_pui8Data);

    // The checksum of a serialized packet of which a_ui32Available bytes
    // are held, from the offset and length in its own header. 0 for an
    // unknown magic, and for a header whose covered range does not lie
    // within the bytes held: a device's header is never trusted to make the
    // CRC read past them.
    static quint32 computeChecksum(const quint8* a_pui8Serialized, quint32 a_ui32Available);
    // computeChecksum of the bytes equals this object's checksum field;
    // false for an unknown magic or a range past the bytes held.
    bool verifyChecksum(const quint8* a_pui8Serialized, quint32 a_ui32Available) const;

protected:
    quint32 magicNumber;
    quint32 checksum;
    quint16 checksumOffset;
    quint16 payloadLength;
};

// A firmware data packet: the packet header, then at bytes 12-15 the
// block's offset within the image. The block's data follow in the caller's
// buffer; they never pass through this object.
class CFirmwarePacket : public CBootloaderProtocolPacket
{
public:
    static constexpr quint32 MAGIC = MAGIC_QXFP;
    static constexpr quint32 FIXED_LENGTH = 16;

    // Magic "QXFP", every other field 0.
    CFirmwarePacket();
    CFirmwarePacket(quint32 a_ui32MagicNumber, quint32 a_ui32Checksum, quint16 a_ui16ChecksumOffset,
                    quint16 a_ui16PayloadLength, quint32 a_ui32Address);
    ~CFirmwarePacket() override = default;

    bool serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const override;
    bool parse(const quint8* a_pui8Data, quint8 a_ui8Size) override;
    virtual void setAddress(quint32 a_ui32Address);

    quint32 getAddress() const { return address; }

    static bool isFirmwarePacket(const quint8* a_pui8Data);

protected:
    quint32 address;
};

// The boot program's 20-byte answer to a data packet: the data packet's
// fields, then at bytes 16-19 the status (0 taken, 1 failed).
class CFirmwarePacketResponse : public CFirmwarePacket
{
public:
    static constexpr quint32 MAGIC = MAGIC_QXFR;
    static constexpr quint32 LENGTH = 20;
    static constexpr quint16 PAYLOAD_LENGTH = 8;

    // Magic "QXFR", checksum offset 8, every other field 0.
    CFirmwarePacketResponse();
    // A complete response: checksum offset 8, payload length 8 and the
    // checksum computed.
    CFirmwarePacketResponse(quint32 a_ui32Address, quint32 a_ui32Status);
    ~CFirmwarePacketResponse() override = default;

    bool serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const override;
    // False below 20 bytes or when the magic is not "QXFR"; the checksum is
    // stored, not tested.
    bool parse(const quint8* a_pui8Data, quint8 a_ui8Size) override;

    quint32 getStatus() const { return status; }
    void setStatus(quint32 a_ui32Status) { status = a_ui32Status; }

    // Set the field, then recompute and store the checksum.
    void updateAddress(quint32 a_ui32Address);
    void updateStatus(quint32 a_ui32Status);

    // The checksum of the fields as they stand, not stored.
    quint32 calcChecksum() const;
    // The stored checksum matches the fields. A response that does not
    // carry exactly its 8 payload bytes, or whose checksum offset lies past
    // its end, is never valid.
    bool isChecksumValid() const;
    bool isOk() const;
    bool isError() const;

    static bool isResponse(const quint8* a_pui8Data);

protected:
    quint32 status;
};

} // namespace NFirmware

#endif
