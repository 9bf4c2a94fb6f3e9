/*
 * Pins the 8-byte transfer offer: four magic letters, a big-endian block size, a reserved byte and
 * a baud rate index. The tests separate two kinds of bad input, since a wrong size leaves the
 * object alone while a wrong magic is reported after the fields were stored.
 */
#include "firmware/transfer_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using NFirmware::CTransferInfo;

TEST(TransferInfo, SerializesTheToolsOffer)
{
    // 8192 is 0x2000, hence the bytes 0x20 0x00 after the magic.
    const CTransferInfo oOffer(8192, 0, 5);
    std::vector<quint8> aui8Bytes(8, 0xEE);
    ASSERT_EQ(oOffer.serialize(aui8Bytes.data(), 8), 1u);
    EXPECT_EQ(aui8Bytes, (std::vector<quint8>{'Q', 'X', 'T', 'I', 0x20, 0x00, 0x00, 0x05}));

    // Nine bytes keep even the oversized request of 9 inside the buffer.
    std::vector<quint8> aui8Buffer(9, 0xEE);
    for (quint8 ui8Size : {quint8(0), quint8(7), quint8(9)})
    {
        EXPECT_EQ(oOffer.serialize(aui8Buffer.data(), ui8Size), 2u);
        EXPECT_EQ(aui8Buffer, std::vector<quint8>(9, 0xEE));
    }
}

TEST(TransferInfo, ParseTakesFieldsUnlessTheSizeIsWrong)
{
    const std::vector<quint8> aui8Good = {'Q', 'X', 'T', 'I', 0x10, 0x00, 0x01, 0x03};
    CTransferInfo oInfo(1, 2, 3);
    EXPECT_EQ(oInfo.parse(aui8Good.data(), 8), 1u);
    EXPECT_EQ(oInfo.getBlockSize(), 4096);
    EXPECT_EQ(oInfo.getReserved(), 1);
    EXPECT_EQ(oInfo.getBaudRateIndex(), 3);

    // A wrong magic is reported, but the fields are taken over all the same.
    const std::vector<quint8> aui8Foreign = {'Q', 'X', 'F', 'R', 0x40, 0x00, 0x00, 0x05};
    // 0x4000 is 16384. A caller that must keep its old values on a foreign magic has to ask
    // isTransferInfo() first, which gives the same codes without an object.
    EXPECT_EQ(oInfo.parse(aui8Foreign.data(), 8), 3u);
    EXPECT_EQ(oInfo.getBlockSize(), 16384);
    EXPECT_EQ(oInfo.getReserved(), 0);
    EXPECT_EQ(oInfo.getBaudRateIndex(), 5);

    // With a wrong size nothing at all is read: a short buffer stays safe.
    const std::unique_ptr<quint8[]> pui8Short(new quint8[3]{'Q', 'X', 'T'});
    CTransferInfo oUntouched(7, 8, 9);
    EXPECT_EQ(oUntouched.parse(pui8Short.get(), 3), 2u);
    // Eight bytes are there, but the stated size decides.
    EXPECT_EQ(oUntouched.parse(aui8Good.data(), 7), 2u);
    EXPECT_EQ(oUntouched.getBlockSize(), 7);
    EXPECT_EQ(oUntouched.getReserved(), 8);
    EXPECT_EQ(oUntouched.getBaudRateIndex(), 9);

    EXPECT_EQ(CTransferInfo::isTransferInfo(aui8Good.data(), 8), 1u);
    EXPECT_EQ(CTransferInfo::isTransferInfo(aui8Foreign.data(), 8), 3u);
    EXPECT_EQ(CTransferInfo::isTransferInfo(pui8Short.get(), 3), 2u);
}

TEST(TransferInfo, AccessorsAndRoundTrip)
{
    CTransferInfo oInfo;
    // Values with the top bit set would expose a sign extension on the way back.
    oInfo.setBlockSize(0xFFFF);
    oInfo.setReserved(0x80);
    oInfo.setBaudRateIndex(2);
    std::vector<quint8> aui8Bytes(8);
    ASSERT_EQ(oInfo.serialize(aui8Bytes.data(), 8), 1u);
    CTransferInfo oBack;
    ASSERT_EQ(oBack.parse(aui8Bytes.data(), 8), 1u);
    EXPECT_EQ(oBack.getBlockSize(), 0xFFFF);
    EXPECT_EQ(oBack.getReserved(), 0x80);
    EXPECT_EQ(oBack.getBaudRateIndex(), 2);
}
