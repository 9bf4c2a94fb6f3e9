/*
 * Checks the byte layout and the checksum rules of the firmware packets against fixed byte
 * strings. A packet starts with 12 bytes in big-endian order: magic, checksum, checksum offset and
 * payload length; the address follows at byte 12 and, in a response, the status at byte 16. The
 * CRC runs from the checksum offset up to 12 plus the payload length, so 8 and 8 cover bytes 8 to
 * 19. The tests go from constructed responses through parsing and refused input to a full block,
 * whose header is serialized both before and after the CRC is computed.
 */
#include "firmware/bootloader_packet.h"

#include "utilities/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using NFirmware::CBootloaderProtocolPacket;
using NFirmware::CFirmwarePacket;
using NFirmware::CFirmwarePacketResponse;

namespace
{

// The response (0x1000, 0) on the wire; the CRC-32 of bytes 8-19 was
// computed independently (zlib).
const std::vector<quint8> RESPONSE_OK_BYTES = {'Q',  'X',  'F',  'R',  0x79, 0x18, 0x87, 0xA9, 0x00, 0x08,
                                               0x00, 0x08, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00};

// The buffer starts as 0xEE, so a byte that serialize leaves unwritten shows up in the caller's
// comparison. A refused serialize is recorded as a failure but does not stop the test; the filler
// bytes are then returned.
std::vector<quint8> serialized(const CBootloaderProtocolPacket& a_roPacket, quint8 a_ui8Size)
{
    std::vector<quint8> aui8Bytes(a_ui8Size, 0xEE);
    EXPECT_TRUE(a_roPacket.serialize(aui8Bytes.data(), a_ui8Size));
    return aui8Bytes;
}

// Writes the high byte first, as the header stores its 16-bit fields: 1000 is 0x03E8 and gives
// 0x03, then 0xE8. The caller must leave room for two bytes, since operator[] does not check.
void setBigEndian16(std::vector<quint8>& a_raui8Bytes, size_t a_uOffset, quint16 a_ui16Value)
{
    a_raui8Bytes[a_uOffset] = static_cast<quint8>(a_ui16Value >> 8);
    a_raui8Bytes[a_uOffset + 1] = static_cast<quint8>(a_ui16Value);
}

} // namespace

TEST(FirmwarePacketResponse, ConstructedResponseIsCompleteAndValid)
{
    // The constructor alone must give a complete packet: it sets offset 8 and payload length 8
    // (address and status, 4 bytes each) and computes the CRC, with no update call afterwards.
    const CFirmwarePacketResponse oResponse(0x1000, 0);
    const std::vector<quint8> aui8Bytes = serialized(oResponse, 20);
    EXPECT_EQ(aui8Bytes, RESPONSE_OK_BYTES);
    EXPECT_EQ(oResponse.getChecksum(), NCRC::CCRC32::instance().calc(aui8Bytes.data() + 8, 12));
    EXPECT_EQ(oResponse.getChecksumOffset(), 8);
    EXPECT_EQ(oResponse.getPayloadLength(), 8);
    EXPECT_EQ(oResponse.getAddress(), 0x1000u);
    EXPECT_TRUE(oResponse.isChecksumValid());
    EXPECT_TRUE(oResponse.isOk());
    EXPECT_FALSE(oResponse.isError());
    EXPECT_EQ(oResponse.calcChecksum(), 0x791887A9u);
}

TEST(FirmwarePacketResponse, PlainSettersLeaveTheChecksumStale)
{
    CFirmwarePacketResponse oResponse(0x1000, 0);
    // setStatus changes the field alone, so the stored CRC still belongs to status 0. Status 1
    // then reads as neither ok nor error, because both answers require a valid checksum first.
    oResponse.setStatus(1);
    EXPECT_FALSE(oResponse.isChecksumValid());
    EXPECT_FALSE(oResponse.isOk());
    EXPECT_FALSE(oResponse.isError());

    oResponse.updateStatus(1);
    EXPECT_EQ(oResponse.getChecksum(), 0x0E1FB73Fu);
    EXPECT_TRUE(oResponse.isChecksumValid());
    EXPECT_FALSE(oResponse.isOk());
    EXPECT_TRUE(oResponse.isError());

    oResponse.setAddress(0x2000);
    EXPECT_FALSE(oResponse.isChecksumValid());
    // The address already holds 0x2000, but updateAddress still has to refresh the CRC. Status 1
    // is kept from before, so the error shows again.
    oResponse.updateAddress(0x2000);
    EXPECT_TRUE(oResponse.isError());
    EXPECT_EQ(oResponse.getAddress(), 0x2000u);

    // Status 2 is neither taken nor failed.
    oResponse.updateStatus(2);
    EXPECT_TRUE(oResponse.isChecksumValid());
    EXPECT_FALSE(oResponse.isOk());
    EXPECT_FALSE(oResponse.isError());
}

TEST(FirmwarePacketResponse, ParsesADeviceAnswer)
{
    // A default response has its magic and offset set but payload length 0 and no matching CRC, so
    // it cannot pass for an answer until parse has filled it.
    CFirmwarePacketResponse oResponse;
    EXPECT_EQ(oResponse.getMagicNumber(), NFirmware::MAGIC_QXFR);
    EXPECT_EQ(oResponse.getChecksumOffset(), 8);
    EXPECT_EQ(oResponse.getPayloadLength(), 0);
    EXPECT_FALSE(oResponse.isChecksumValid());

    ASSERT_TRUE(oResponse.parse(RESPONSE_OK_BYTES.data(), 20));
    EXPECT_EQ(oResponse.getAddress(), 0x1000u);
    EXPECT_EQ(oResponse.getStatus(), 0u);
    EXPECT_TRUE(oResponse.isOk());

    // A damaged byte is stored as it came and fails the check.
    std::vector<quint8> aui8Damaged = RESPONSE_OK_BYTES;
    // Byte 14 belongs to the address, which turns from 0x1000 into 0x1100. parse returns true
    // because size and magic are right; the caller has to ask isOk or isChecksumValid about the
    // content.
    aui8Damaged[14] ^= 0x01;
    ASSERT_TRUE(oResponse.parse(aui8Damaged.data(), 20));
    EXPECT_EQ(oResponse.getChecksum(), 0x791887A9u);
    EXPECT_FALSE(oResponse.isOk());
    EXPECT_FALSE(oResponse.isError());
}

TEST(FirmwarePacketResponse, ParseRefusesShortOrForeignBytes)
{
    // The object starts with values unlike those in the bytes, so a partly applied parse would
    // show. Both refusals, one byte too few and a magic ending in P instead of R, must leave it
    // exactly as it was.
    const CFirmwarePacketResponse oBefore(0x4000, 1);
    CFirmwarePacketResponse oResponse = oBefore;
    EXPECT_FALSE(oResponse.parse(RESPONSE_OK_BYTES.data(), 19));
    std::vector<quint8> aui8Packet = RESPONSE_OK_BYTES;
    aui8Packet[3] = 'P';
    EXPECT_FALSE(oResponse.parse(aui8Packet.data(), 20));
    EXPECT_EQ(serialized(oResponse, 20), serialized(oBefore, 20));

    std::vector<quint8> aui8Buffer(20, 0xEE);
    EXPECT_FALSE(oResponse.serialize(aui8Buffer.data(), 19));
    EXPECT_EQ(aui8Buffer, std::vector<quint8>(20, 0xEE));
}

// A device's answer names its own checksum range: a claimed payload longer
// than the 20 bytes held, or a range starting past the end, must neither
// make the CRC read past the bytes nor pass as valid. The bytes sit in an
// exactly sized heap block so that AddressSanitizer sees any overrun.
TEST(FirmwarePacketResponse, HostileChecksumRangeIsNeverValid)
{
    struct TCase
    {
        quint16 ui16ChecksumOffset;
        quint16 ui16PayloadLength;
    };
    // The range ends at 12 plus the payload length. Lengths 0xFFFF, 9 and 1000 put the end at
    // 65547, 21 and 1012, past byte 20; offsets 21 and 0xFFFF start behind an end of 20. The last
    // two cases end at 16 and 12: they fit in the buffer but leave out the status, or both address
    // and status.
    const TCase aoCases[] = {
        {8, 0xFFFF}, {8, 9}, {0, 1000}, {21, 8}, {0xFFFF, 8}, {8, 4}, {8, 0},
    };
    for (const TCase& roCase : aoCases)
    {
        SCOPED_TRACE(testing::Message() << roCase.ui16ChecksumOffset << "/" << roCase.ui16PayloadLength);
        std::vector<quint8> aui8Bytes = RESPONSE_OK_BYTES;
        setBigEndian16(aui8Bytes, 8, roCase.ui16ChecksumOffset);
        setBigEndian16(aui8Bytes, 10, roCase.ui16PayloadLength);

        // Store the CRC that an unbounded reading of the short cases would
        // compute, so only the length rule can refuse them.
        const quint32 ui32End = 12u + roCase.ui16PayloadLength;
        if (ui32End <= 20 && roCase.ui16ChecksumOffset <= ui32End)
        {
            // The two header fields must already be written, since a range from byte 8 includes
            // them.
            const quint32 ui32Crc = NCRC::CCRC32::instance().calc(aui8Bytes.data() + roCase.ui16ChecksumOffset,
                                                                  ui32End - roCase.ui16ChecksumOffset);
            // Stored big-endian in bytes 4 to 7. These lie before offset 8, so storing the CRC
            // does not alter what it was computed over.
            for (int iByte = 0; iByte < 4; ++iByte)
                aui8Bytes[4 + iByte] = static_cast<quint8>(ui32Crc >> (24 - 8 * iByte));
        }

        std::unique_ptr<quint8[]> pui8Held(new quint8[20]);
        std::memcpy(pui8Held.get(), aui8Bytes.data(), 20);
        CFirmwarePacketResponse oResponse;
        // parse does not judge the range. The refusal is left to the checksum questions below, and
        // isOk and isError must both say no.
        ASSERT_TRUE(oResponse.parse(pui8Held.get(), 20));
        EXPECT_FALSE(oResponse.isChecksumValid());
        EXPECT_FALSE(oResponse.isOk());
        EXPECT_FALSE(oResponse.isError());
        // The two short cases are skipped here, as their ranges do lie inside the 20 bytes.
        if (ui32End > 20 || roCase.ui16ChecksumOffset > ui32End)
        {
            EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(pui8Held.get(), 20), 0u);
            EXPECT_FALSE(oResponse.verifyChecksum(pui8Held.get(), 20));
        }
    }
}

TEST(BootloaderProtocolPacket, ChecksumNeedsAKnownMagicAndTheBytes)
{
    std::vector<quint8> aui8Bytes = RESPONSE_OK_BYTES;
    EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(aui8Bytes.data(), 20), 0x791887A9u);
    // Fewer bytes held than the header names.
    EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(aui8Bytes.data(), 19), 0u);
    // 11 bytes do not even hold the 12-byte header that names the range.
    EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(aui8Bytes.data(), 11), 0u);
    EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(nullptr, 20), 0u);

    for (const char* pcMagic : {"QXFW", "KILL", "QXFQ"})
    {
        // The CRC range starts at byte 8, so offset, length and CRC would still fit and the magic
        // alone causes the refusal. oResponse holds the checksum that matches these bytes, for the
        // same reason.
        std::memcpy(aui8Bytes.data(), pcMagic, 4);
        EXPECT_FALSE(CBootloaderProtocolPacket::isKnownMagic(aui8Bytes.data()));
        EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(aui8Bytes.data(), 20), 0u) << pcMagic;
        const CFirmwarePacketResponse oResponse(0x1000, 0);
        EXPECT_FALSE(oResponse.verifyChecksum(aui8Bytes.data(), 20));
    }

    // "QXFP" counts too, and the object's own checksum field decides, not
    // the one in the bytes.
    std::memcpy(aui8Bytes.data(), "QXFP", 4);
    EXPECT_TRUE(CBootloaderProtocolPacket::isKnownMagic(aui8Bytes.data()));
    EXPECT_TRUE(CFirmwarePacket::isFirmwarePacket(aui8Bytes.data()));
    EXPECT_FALSE(CFirmwarePacketResponse::isResponse(aui8Bytes.data()));
    // The checksum of the response bytes still matches, since the changed magic lies outside the
    // range.
    CBootloaderProtocolPacket oPacket(NFirmware::MAGIC_QXFP, 0x791887A9u, 8, 8);
    EXPECT_TRUE(oPacket.verifyChecksum(aui8Bytes.data(), 20));
    oPacket.setChecksum(0);
    EXPECT_FALSE(oPacket.verifyChecksum(aui8Bytes.data(), 20));
    EXPECT_TRUE(CFirmwarePacketResponse::isResponse(RESPONSE_OK_BYTES.data()));
}

TEST(BootloaderProtocolPacket, FixedFieldsAndSizes)
{
    const CBootloaderProtocolPacket oPacket(NFirmware::MAGIC_QXFR, 0x01020304u, 0x0506, 0x0708);
    EXPECT_EQ(serialized(oPacket, 12),
              (std::vector<quint8>{'Q', 'X', 'F', 'R', 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}));

    std::vector<quint8> aui8Buffer(16, 0xEE);
    EXPECT_FALSE(oPacket.serialize(aui8Buffer.data(), 11));
    EXPECT_EQ(aui8Buffer, std::vector<quint8>(16, 0xEE));

    // The magic is taken as it comes.
    const std::vector<quint8> aui8Foreign = {'A', 'B', 'C', 'D', 0, 0, 0, 9, 0, 1, 0, 2};
    // Unlike the response's parse, which refuses a foreign magic, the base class needs only the 12
    // bytes. The refused first try must leave the fields at 0.
    CBootloaderProtocolPacket oParsed(0, 0, 0, 0);
    EXPECT_FALSE(oParsed.parse(aui8Foreign.data(), 11));
    EXPECT_EQ(oParsed.getMagicNumber(), 0u);
    ASSERT_TRUE(oParsed.parse(aui8Foreign.data(), 12));
    EXPECT_EQ(oParsed.getMagicNumber(), 0x41424344u);
    EXPECT_EQ(oParsed.getChecksum(), 9u);
    EXPECT_EQ(oParsed.getChecksumOffset(), 1);
    EXPECT_EQ(oParsed.getPayloadLength(), 2);

    // This packet takes 16 bytes: the common 12 and the address. Its checksum is arbitrary, as
    // neither serialize nor parse verifies it.
    const CFirmwarePacket oData(NFirmware::MAGIC_QXFP, 0xA0B0C0D0u, 8, 4, 0x11223344u);
    std::vector<quint8> aui8Data(16, 0xEE);
    EXPECT_FALSE(oData.serialize(aui8Data.data(), 15));
    EXPECT_EQ(aui8Data, std::vector<quint8>(16, 0xEE));
    EXPECT_EQ(serialized(oData, 16), (std::vector<quint8>{'Q', 'X', 'F', 'P', 0xA0, 0xB0, 0xC0, 0xD0, 0x00, 0x08,
                                                          0x00, 0x04, 0x11, 0x22, 0x33, 0x44}));
    CFirmwarePacket oDataParsed;
    EXPECT_EQ(oDataParsed.getMagicNumber(), NFirmware::MAGIC_QXFP);
    const std::vector<quint8> aui8DataBytes = serialized(oData, 16);
    EXPECT_FALSE(oDataParsed.parse(aui8DataBytes.data(), 15));
    EXPECT_EQ(oDataParsed.getAddress(), 0u);
    ASSERT_TRUE(oDataParsed.parse(aui8DataBytes.data(), 16));
    EXPECT_EQ(oDataParsed.getAddress(), 0x11223344u);
    EXPECT_EQ(oDataParsed.getChecksum(), 0xA0B0C0D0u);
}

// One block as the serial download handler sends it: 8192-byte block, 8176
// data bytes, checksum over bytes 8 to 8191.
TEST(FirmwarePacket, FullDataBlock)
{
    const quint32 ui32BlockSize = 8192;
    const quint32 ui32DataBytes = ui32BlockSize - 16;
    std::vector<quint8> aui8Send(ui32BlockSize, 0);

    CFirmwarePacket oPacket(NFirmware::MAGIC_QXFP, 0, 8, 0, 0);
    oPacket.setChecksumOffset(8);
    oPacket.setAddress(3 * ui32DataBytes);
    // The payload length counts everything after the 12 common bytes, the 4 address bytes
    // included: 8192 - 12 = 8180, not 8176.
    oPacket.setPayloadLength(static_cast<quint16>(ui32BlockSize - 12));
    // The header must be in the buffer before the CRC is computed: computeChecksum reads offset
    // and length from these bytes, and bytes 8 to 15 are part of the range.
    ASSERT_TRUE(oPacket.serialize(aui8Send.data(), 16));
    for (quint32 ui32Index = 0; ui32Index < ui32DataBytes; ++ui32Index)
        aui8Send[16 + ui32Index] = static_cast<quint8>(ui32Index * 13 + 5);

    const quint32 ui32Crc = CBootloaderProtocolPacket::computeChecksum(aui8Send.data(), ui32BlockSize);
    EXPECT_EQ(ui32Crc, NCRC::CCRC32::instance().calc(aui8Send.data() + 8, ui32BlockSize - 8));
    oPacket.setChecksum(ui32Crc);
    // This second pass differs only in bytes 4 to 7, before the range, so the CRC just computed
    // stays right.
    ASSERT_TRUE(oPacket.serialize(aui8Send.data(), 16));

    EXPECT_EQ(oPacket.getPayloadLength(), 8180);
    EXPECT_EQ(12u + oPacket.getPayloadLength(), 8192u);
    EXPECT_TRUE(oPacket.verifyChecksum(aui8Send.data(), ui32BlockSize));
    // The buffer must hold the whole packet.
    EXPECT_EQ(CBootloaderProtocolPacket::computeChecksum(aui8Send.data(), ui32BlockSize - 1), 0u);

    // What the boot program reads back out of the first bytes.
    CFirmwarePacket oReceived;
    // Parsing takes the 16 header bytes alone; the data stays in the block, so verifyChecksum is
    // given the whole block again.
    ASSERT_TRUE(oReceived.parse(aui8Send.data(), 16));
    EXPECT_EQ(oReceived.getAddress(), 3 * ui32DataBytes);
    EXPECT_EQ(oReceived.getChecksum(), ui32Crc);
    EXPECT_TRUE(oReceived.verifyChecksum(aui8Send.data(), ui32BlockSize));
    // Byte 8191 is the last one in the range, so this flip shows that the CRC reaches the end.
    aui8Send[8191] ^= 0x80;
    EXPECT_FALSE(oReceived.verifyChecksum(aui8Send.data(), ui32BlockSize));
}
