/*
 * Pins the 48-byte header format and the rules built on it. A golden byte table is compared with
 * serialize() and fed to parse(), so both directions are tied to fixed bytes and not just to each
 * other. Further tests cover comparison, type texts and the start address allowed for each device.
 * The last ones write real files and read them back, using offset, size and checksum from the
 * parsed header to find and verify the image.
 */
#include "firmware/header.h"

#include "utilities/crc32.h"

#include <QByteArray>
#include <QFile>
#include <QMetaType>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using NFirmware::CHeader;
using NFirmware::CVersion;

namespace
{

// A bootloader header of an IGX4 with every field distinct, and its bytes.
CHeader sampleHeader()
{
    // The arguments are magic, flash start, binary start, offset, size, checksum and offset to the
    // next header; the versions and device ID have to be set separately.
    CHeader oHeader(NFirmware::MAGIC_QXBL, 0x000000D0u, 0x08001000u, 0x30u, 0x00012345u, 0xCAFEBABEu, 0x11223344u);
    oHeader.setSoftwareVersionNumber(CVersion(1, 2, 0x0304, 0x05060708u));
    oHeader.setHardwareVersionNumber(CVersion(0xA1, 0xA2, 0xA3A4, 0xA5A6A7A8u));
    oHeader.setDeviceID(CDeviceID(1, 0x0105, 7));
    return oHeader;
}

// Multi-byte fields are big-endian: the size 0x00012345 is stored as 00 01 23 45. The device ID
// takes four bytes, family 1, number 0x0105 in two bytes, then manufacturer 7. This table must
// change together with sampleHeader().
const quint8 SAMPLE_BYTES[48] = {
    'Q',  'X',  'B',  'L',                          // magic
    0x00, 0x00, 0x00, 0xD0,                         // flash start address
    0x08, 0x00, 0x10, 0x00,                         // binary start address
    0x00, 0x00, 0x00, 0x30,                         // offset
    0x00, 0x01, 0x23, 0x45,                         // size
    0xCA, 0xFE, 0xBA, 0xBE,                         // checksum
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // software version
    0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, // hardware version
    0x01, 0x01, 0x05, 0x07,                         // device id
    0x11, 0x22, 0x33, 0x44,                         // offset to the next header
};

// Vectors compare by content and print their bytes on failure, whereas comparing two raw arrays
// with EXPECT_EQ would compare addresses.
std::vector<quint8> toVector(const quint8* a_pui8Data, size_t a_uSize)
{
    return std::vector<quint8>(a_pui8Data, a_pui8Data + a_uSize);
}

CHeader firmwareHeader(quint8 a_ui8Family, quint16 a_ui16Number, quint32 a_ui32FlashStart,
                       quint32 a_ui32Magic = NFirmware::MAGIC_QXFW)
{
    // Sets what the start address rules depend on: magic, family, number and address. The
    // manufacturer is fixed at 1 because it has no influence there.
    CHeader oHeader(a_ui32Magic, a_ui32FlashStart);
    oHeader.setDeviceID(CDeviceID(a_ui8Family, a_ui16Number, 1));
    return oHeader;
}

} // namespace

TEST(Header, MagicNumbersAreTheLettersBigEndian)
{
    // The first letter lands in the highest byte: Q, X, F, W are 0x51, 0x58, 0x46, 0x57.
    // Serialized big-endian, the letters then appear in reading order at the start of a file.
    EXPECT_EQ(NFirmware::MAGIC_QXFW, 0x51584657u);
    EXPECT_EQ(NFirmware::MAGIC_QXBL, 0x5158424Cu);
    EXPECT_EQ(NFirmware::MAGIC_BLUP, 0x424C5550u);
    EXPECT_EQ(NFirmware::MAGIC_QXMF, 0x51584D46u);
    EXPECT_EQ(NFirmware::MAGIC_QXFP, 0x51584650u);
    EXPECT_EQ(NFirmware::MAGIC_QXFR, 0x51584652u);
    EXPECT_EQ(NFirmware::MAGIC_QXTI, 0x51585449u);
    EXPECT_EQ(NFirmware::MAGIC_QXFT, 0x51584654u);
    EXPECT_EQ(NFirmware::MAGIC_KILL, 0x4B494C4Cu);
    EXPECT_EQ(NFirmware::HEADER_SIZE, 48u);
    EXPECT_EQ(NFirmware::TRANSFER_INFO_SIZE, 8u);
}

TEST(Header, SerializesTheGoldenBytes)
{
    quint8 aui8Bytes[48];
    // The filler 0xEE does not occur in the expected bytes, so a position that serialize() skips
    // shows up as a difference.
    std::memset(aui8Bytes, 0xEE, sizeof(aui8Bytes));
    ASSERT_EQ(sampleHeader().serialize(aui8Bytes, 48), 1u);
    EXPECT_EQ(toVector(aui8Bytes, 48), toVector(SAMPLE_BYTES, 48));
}

TEST(Header, ParsesTheGoldenBytes)
{
    CHeader oHeader;
    ASSERT_EQ(oHeader.parse(SAMPLE_BYTES, 48), 1u);
    EXPECT_EQ(oHeader.getMagicNumber(), NFirmware::MAGIC_QXBL);
    EXPECT_EQ(oHeader.getFlashStartAddress(), 0xD0u);
    EXPECT_EQ(oHeader.getBinaryStartAddress(), 0x08001000u);
    EXPECT_EQ(oHeader.getOffset(), 0x30u);
    EXPECT_EQ(oHeader.getSize(), 0x12345u);
    EXPECT_EQ(oHeader.getChecksum(), 0xCAFEBABEu);
    EXPECT_EQ(oHeader.getSoftwareVersionNumber(), CVersion(1, 2, 0x0304, 0x05060708u));
    EXPECT_EQ(oHeader.getHardwareVersionNumber(), CVersion(0xA1, 0xA2, 0xA3A4, 0xA5A6A7A8u));
    EXPECT_EQ(oHeader.getDeviceID(), CDeviceID(1, 0x0105, 7));
    EXPECT_EQ(oHeader.getOffsetNextHeader(), 0x11223344u);
    EXPECT_TRUE(oHeader == sampleHeader());

    // Parse then serialize gives the same bytes back, whatever they hold.
    quint8 aui8Noise[48];
    // The values run 0xFF, 0xF8, 0xF1 and so on; at index 37 the result is -4, which the cast
    // keeps as 0xFC. Steps of 7 do not repeat within 48 bytes, so swapped positions are noticed.
    // The first four bytes are no known magic, so parse() has to accept foreign ones as well.
    for (quint32 ui32Index = 0; ui32Index < 48; ++ui32Index)
        aui8Noise[ui32Index] = static_cast<quint8>(0xFF - ui32Index * 7);
    CHeader oNoise;
    ASSERT_EQ(oNoise.parse(aui8Noise, 48), 1u);
    quint8 aui8Again[48] = {};
    ASSERT_EQ(oNoise.serialize(aui8Again, 48), 1u);
    EXPECT_EQ(toVector(aui8Again, 48), toVector(aui8Noise, 48));
}

TEST(Header, WrongSizeTouchesNeitherBufferNorHeader)
{
    quint8 aui8Bytes[64];
    std::memcpy(aui8Bytes, SAMPLE_BYTES, 48);
    std::memset(aui8Bytes + 48, 0x55, 16);
    // 47 and 49 are the nearest misses. 255 is larger than the 64-byte buffers, so the size has to
    // be checked before any byte is touched.
    for (quint8 ui8Size : {quint8(0), quint8(47), quint8(49), quint8(255)})
    {
        SCOPED_TRACE(ui8Size);
        CHeader oHeader = firmwareHeader(2, 1, 0x30000);
        const CHeader oBefore = oHeader;
        // A wrong size is code 3 here, while CVersion and CTransferInfo answer 2 for the same
        // mistake.
        EXPECT_EQ(oHeader.parse(aui8Bytes, ui8Size), 3u);
        EXPECT_TRUE(oHeader == oBefore);

        quint8 aui8Buffer[64];
        std::memset(aui8Buffer, 0xEE, sizeof(aui8Buffer));
        EXPECT_EQ(sampleHeader().serialize(aui8Buffer, ui8Size), 3u);
        for (quint8 ui8Byte : aui8Buffer)
            EXPECT_EQ(ui8Byte, 0xEE);
    }
}

TEST(Header, DefaultIsAllZeroAndCopiesAreEqual)
{
    const CHeader oZero;
    quint8 aui8Bytes[48];
    std::memset(aui8Bytes, 0xEE, sizeof(aui8Bytes));
    // A header without a known magic still serializes with success; callers have to check the type
    // themselves.
    ASSERT_EQ(oZero.serialize(aui8Bytes, 48), 1u);
    EXPECT_EQ(toVector(aui8Bytes, 48), std::vector<quint8>(48, 0));

    const CHeader oSample = sampleHeader();
    const CHeader oCopy(oSample);
    EXPECT_TRUE(oCopy == oSample);
    CHeader oAssigned;
    oAssigned = oSample;
    EXPECT_TRUE(oAssigned == oSample);
    EXPECT_FALSE(oZero == oSample);
}

TEST(Header, EqualityAndComparatorsSeeEveryField)
{
    const CHeader oBase = sampleHeader();
    CHeader oOther = oBase;
    oOther.setOffsetNextHeader(oBase.getOffsetNextHeader() + 1);
    EXPECT_FALSE(oOther == oBase);
    // The comparators return -1 when the object they are called on holds the smaller value, 0 for
    // equal and 1 for larger.
    EXPECT_EQ(oBase.compareOffsetNextHeader(oOther), -1);

    oOther = oBase;
    // The getter returns a reference into the header, so this changes oOther itself and not a
    // temporary copy.
    oOther.getHardwareVersionNumber().setRevision(0);
    EXPECT_FALSE(oOther == oBase);
    EXPECT_EQ(oBase.compareHardwareVersionNumber(oOther), 1);

    oOther = oBase;
    oOther.getDeviceID().setManufacturer(8);
    EXPECT_EQ(oBase.compareDeviceID(oOther), -1);

    oOther = oBase;
    oOther.setChecksum(0x00000001u);
    EXPECT_EQ(oBase.compareChecksum(oOther), 1); // unsigned: 0xCAFEBABE is the larger
    oOther.setSoftwareVersionNumber(CVersion(1, 2, 0x0304, 0x05060709u));
    // oOther still has the smaller checksum from above, so -1 shows that only the software version
    // is weighed: revision 0x05060708 against 0x05060709.
    EXPECT_EQ(oBase.compareSoftwareVersionNumber(oOther), -1);

    EXPECT_EQ(oBase.compareMagicNumber(CHeader(NFirmware::MAGIC_QXFW)), -1);
    // The magics differ here, yet the result is 0 because just the flash start address counts.
    EXPECT_EQ(oBase.compareFlashStartAddress(CHeader(0, 0xD0)), 0);
    EXPECT_EQ(oBase.compareBinaryStartAddress(CHeader()), 1);
    EXPECT_EQ(oBase.compareOffset(CHeader(0, 0, 0, 0x31)), -1);
    EXPECT_EQ(oBase.compareSize(CHeader(0, 0, 0, 0, 0x12345)), 0);
}

TEST(Header, TypeStringsAreFixedTexts)
{
    EXPECT_STREQ(CHeader().getTypeString(), "unknown");
    EXPECT_STREQ(CHeader(NFirmware::MAGIC_QXFW).getTypeString(), "firmware");
    EXPECT_STREQ(CHeader(NFirmware::MAGIC_QXBL).getTypeString(), "bootloader");
    EXPECT_STREQ(CHeader(NFirmware::MAGIC_BLUP).getTypeString(), "bootloader updater");
    EXPECT_STREQ(CHeader(NFirmware::MAGIC_QXMF).getTypeString(), "manufacturing");
    EXPECT_STREQ(CHeader(NFirmware::MAGIC_QXFP).getTypeString(), "unknown");
    // Callers tell types apart by the pointer alone.
    EXPECT_EQ(CHeader(NFirmware::MAGIC_QXFW).getTypeString(), CHeader(NFirmware::MAGIC_QXFW, 1, 2).getTypeString());
    // EXPECT_EQ on two char pointers compares addresses, so unrecognized magics must share one
    // text object. Building the string on each call would break callers that compare pointers.
    EXPECT_EQ(CHeader(NFirmware::MAGIC_KILL).getTypeString(), CHeader().getTypeString());
    EXPECT_NE(CHeader(NFirmware::MAGIC_QXFW).getTypeString(), CHeader(NFirmware::MAGIC_QXMF).getTypeString());

    EXPECT_TRUE(CHeader(NFirmware::MAGIC_BLUP).isBootloaderUpdater());
    EXPECT_FALSE(CHeader(NFirmware::MAGIC_QXBL).isBootloaderUpdater());
    EXPECT_TRUE(CHeader(NFirmware::MAGIC_QXMF).isMagic(NFirmware::MAGIC_QXMF));
    EXPECT_FALSE(CHeader(NFirmware::MAGIC_QXMF).isMagic(NFirmware::MAGIC_QXFW));
}

TEST(Header, FlashStartAddressRules)
{
    struct TCase
    {
        CHeader oHeader;
        // 1 means the address is accepted, 0 that it is wrong for this device, and 2 that there is
        // no rule for the device.
        quint32 ui32Expected;
    };
    // The magic is looked at before the device: a bootloader for device 2.1 is refused at 0x30000,
    // where firmware for the same device passes. Device 1.13 has a lower bound and not one fixed
    // address, so 0x8004000 and 0xFFFFFFFF pass while 0x8003FFF, one below, fails. The numbers
    // with result 2 lie in gaps between supported ones, which guards against replacing the list by
    // a range.
    const TCase aoCases[] = {
        // A bootloader goes to 0xD0 whatever the device.
        {firmwareHeader(1, 13, 0xD0, NFirmware::MAGIC_QXBL), 1},
        {firmwareHeader(9, 99, 0xD0, NFirmware::MAGIC_QXBL), 1},
        {firmwareHeader(2, 1, 0x30000, NFirmware::MAGIC_QXBL), 0},
        // An updater is never refused.
        {firmwareHeader(9, 99, 0x12345678, NFirmware::MAGIC_BLUP), 1},
        {firmwareHeader(1, 1, 0x20000), 1},
        {firmwareHeader(1, 1, 0x30000), 0},
        {firmwareHeader(1, 4, 0x100000), 1},
        {firmwareHeader(1, 4, 0x30000), 0},
        {firmwareHeader(1, 13, 0x8004000), 1},
        {firmwareHeader(1, 13, 0xFFFFFFFF), 1},
        {firmwareHeader(1, 13, 0x8003FFF), 0},
        {firmwareHeader(1, 5, 0x30000), 1},
        {firmwareHeader(1, 6, 0x30000), 1},
        {firmwareHeader(1, 7, 0x30000), 1},
        {firmwareHeader(1, 9, 0x30000), 1},
        {firmwareHeader(1, 10, 0x30000), 1},
        {firmwareHeader(1, 11, 0x30000), 1},
        {firmwareHeader(1, 12, 0x30000), 1},
        {firmwareHeader(1, 15, 0x30000), 1},
        {firmwareHeader(1, 16, 0x30000), 1},
        {firmwareHeader(1, 16, 0x20000), 0},
        {firmwareHeader(1, 2, 0x30000), 2},
        {firmwareHeader(1, 8, 0x30000), 2},
        {firmwareHeader(1, 14, 0x30000), 2},
        {firmwareHeader(2, 1, 0x30000), 1},
        {firmwareHeader(2, 2, 0x30000), 1},
        {firmwareHeader(2, 3, 0x30000), 2},
        {firmwareHeader(3, 1, 0x30000), 1},
        {firmwareHeader(3, 1, 0x30001), 0},
        {firmwareHeader(4, 6, 0x30000), 1},
        {firmwareHeader(4, 1, 0x30000), 2},
        {firmwareHeader(5, 1, 0x30000), 1},
        {firmwareHeader(5, 3, 0x30000), 1},
        {firmwareHeader(5, 2, 0x30000), 2},
        {firmwareHeader(0, 0, 0), 2},
        {firmwareHeader(6, 1, 0x30000), 2},
        // Manufacturing and unknown magics follow the device rules too.
        {firmwareHeader(1, 1, 0x20000, NFirmware::MAGIC_QXMF), 1},
        {firmwareHeader(1, 1, 0x30000, 0), 0},
    };
    for (const TCase& roCase : aoCases)
    {
        const CDeviceID& roId = roCase.oHeader.getDeviceID();
        // The family is cast to int so that an 8-bit value prints as a number and not as a
        // character.
        SCOPED_TRACE(testing::Message() << roCase.oHeader.getTypeString() << " " << int(roId.getFamily()) << "."
                                        << roId.getNumber() << " @" << std::hex
                                        << roCase.oHeader.getFlashStartAddress());
        EXPECT_EQ(roCase.oHeader.checkFlashStartAddress(), roCase.ui32Expected);
    }

    // The manufacturer plays no part.
    CHeader oHeader = firmwareHeader(1, 1, 0x20000);
    oHeader.getDeviceID().setManufacturer(200);
    EXPECT_EQ(oHeader.checkFlashStartAddress(), 1u);
}

TEST(Header, RegisteredAsMetaType)
{
    // The lookup by name needs exactly the registered spelling, so the namespace is part of the
    // string.
    const int iType = qRegisterMetaType<NFirmware::CHeader>("NFirmware::CHeader");
    EXPECT_EQ(QMetaType::type("NFirmware::CHeader"), iType);
    const QVariant oValue = QVariant::fromValue(sampleHeader());
    EXPECT_TRUE(oValue.value<NFirmware::CHeader>() == sampleHeader());
}

// A flash file as the tool reads it: the header, then the image that the
// header's offset and size point at, checked with CRC-32.
TEST(Header, FlashFileRoundTrip)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString oPath = oDir.filePath("image.fwf");

    // The array starts uninitialized; the loop below writes every byte before the CRC reads them.
    QByteArray oImage(5000, Qt::Uninitialized);
    for (int iIndex = 0; iIndex < oImage.size(); ++iIndex)
        oImage[iIndex] = static_cast<char>((iIndex * 31 + 7) & 0xFF);
    // The CRC covers the image alone and has to be known first, because it is stored in the header
    // that precedes the image.
    const quint32 ui32Crc = NCRC::CCRC32::instance().calc(reinterpret_cast<const quint8*>(oImage.constData()),
                                                          static_cast<quint32>(oImage.size()));

    // The offset equals the header size, which places the image directly behind the 48 header
    // bytes.
    CHeader oHeader(NFirmware::MAGIC_QXFW, 0x30000, 0x08030000, NFirmware::HEADER_SIZE,
                    static_cast<quint32>(oImage.size()), ui32Crc, 0);
    oHeader.setSoftwareVersionNumber(CVersion(3, 1, 12, 4711));
    oHeader.setHardwareVersionNumber(CVersion(2, 0, 0, 0));
    oHeader.setDeviceID(CDeviceID(1, 5, 1));
    {
        quint8 aui8Bytes[48];
        ASSERT_EQ(oHeader.serialize(aui8Bytes, 48), 1u);
        // This object is destroyed at the end of the block, which closes the file and flushes
        // buffered data before it is opened again for reading.
        QFile oFile(oPath);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
        ASSERT_EQ(oFile.write(reinterpret_cast<const char*>(aui8Bytes), 48), 48);
        ASSERT_EQ(oFile.write(oImage), oImage.size());
    }

    QFile oFile(oPath);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    const QByteArray oContent = oFile.readAll();
    ASSERT_EQ(oContent.size(), 48 + oImage.size());
    EXPECT_EQ(oContent.left(4), QByteArray("QXFW"));

    CHeader oRead;
    ASSERT_EQ(oRead.parse(reinterpret_cast<const quint8*>(oContent.constData()), 48), 1u);
    EXPECT_TRUE(oRead == oHeader);
    // Device 1.5 with flash start 0x30000 satisfies the address rules.
    EXPECT_EQ(oRead.checkFlashStartAddress(), 1u);
    // Added in 64 bits so that two large 32-bit values cannot wrap to a small sum; here 48 + 5000
    // gives 5048. It is an ASSERT because the CRC below reads exactly that range.
    ASSERT_LE(quint64(oRead.getOffset()) + oRead.getSize(), quint64(oContent.size()));
    const quint8* pui8Covered = reinterpret_cast<const quint8*>(oContent.constData()) + oRead.getOffset();
    EXPECT_EQ(NCRC::CCRC32::instance().calc(pui8Covered, oRead.getSize()), oRead.getChecksum());

    // One flipped image byte no longer matches.
    QByteArray oDamaged = oContent;
    // Index 1234 of the image lies 48 bytes further into the file. Flipping one bit is enough,
    // since CRC-32 detects every single-bit error. Writing detaches oDamaged, so oContent keeps
    // the good bytes.
    oDamaged[48 + 1234] = static_cast<char>(oDamaged[48 + 1234] ^ 0x01);
    EXPECT_NE(NCRC::CCRC32::instance().calc(reinterpret_cast<const quint8*>(oDamaged.constData()) + oRead.getOffset(),
                                            oRead.getSize()),
              oRead.getChecksum());
}

TEST(Header, TruncatedFileGivesNoHeader)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    QFile oFile(oDir.filePath("short.blf"));
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly));
    // Stops 30 bytes in, in the middle of the software version.
    ASSERT_EQ(oFile.write(reinterpret_cast<const char*>(SAMPLE_BYTES), 30), 30);
    oFile.close();

    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    // Asks for a whole header but gets the 30 bytes present. That count, not 48, has to go to
    // parse(), which then refuses without reading past the end of the array.
    const QByteArray oContent = oFile.read(48);
    CHeader oHeader = firmwareHeader(1, 5, 0x30000);
    const CHeader oBefore = oHeader;
    // read() returns at most 48 bytes here, so the value fits in 8 bits.
    const quint8 ui8Read = static_cast<quint8>(oContent.size());
    EXPECT_EQ(oHeader.parse(reinterpret_cast<const quint8*>(oContent.constData()), ui8Read), 3u);
    EXPECT_TRUE(oHeader == oBefore);
}
