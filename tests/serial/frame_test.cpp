/*
 * Pins down the 16-byte frame format and the way messages are cut into frames and put together
 * again. Byte 0 is the start byte, byte 1 holds class, acknowledge type and sequence number, bytes
 * 2 to 13 carry the payload and the last two the CRC. The tests compare known frames byte by byte,
 * then feed the frames of one message to a second one and check result codes, length and content.
 * A message without a sequence number takes one from a shared counter when it is first serialized,
 * so tests that need exact bytes set the number themselves.
 */
#include "serial/crc16.h"
#include "serial/serial_long_message.h"
#include "serial/serial_message.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace NSerialStack;

namespace
{

using TFrame = std::array<quint8, 16>;

// The frame starts out as zeros, so bytes left unwritten by a refused call are zero and not
// random. Callers that do not need the result code leave out the last argument.
TFrame serialize(CSerialMessage& a_roMessage, quint8 a_ui8Chunk, quint32* a_pui32Result = nullptr)
{
    TFrame oFrame {};
    const quint32 ui32Result = a_roMessage.serializeFrame(oFrame.data(), a_ui8Chunk);
    if (a_pui32Result != nullptr)
        *a_pui32Result = ui32Result;
    return oFrame;
}

// Every frame of a long message, as the driver asks for them.
std::vector<TFrame> allChunks(CSerialLongMessage& a_roMessage)
{
    std::vector<TFrame> oFrames;
    // Twelve chunks are the most a long message can have, so the bound also ends the loop if the
    // result stays at "more". The frame is stored before its result is looked at, which keeps the
    // last chunk.
    for (quint8 ui8Chunk = 0; ui8Chunk < 12; ++ui8Chunk)
    {
        quint32 ui32Result = 0;
        oFrames.push_back(serialize(a_roMessage, ui8Chunk, &ui32Result));
        if (ui32Result != E_FRAMERESULT_MORE)
            break;
    }
    return oFrames;
}

// Gives every position its own value: with 125 bytes the last is 0x30 + 124 = 0xAC, so nothing
// wraps and a shifted byte is noticed.
void fillPattern(quint8* a_pui8Data, quint32 a_ui32Count)
{
    for (quint32 ui32 = 0; ui32 < a_ui32Count; ++ui32)
        a_pui8Data[ui32] = static_cast<quint8>(0x30 + ui32);
}

} // namespace

TEST(Crc16, IsArcWithItsCheckValue)
{
    const char* pcCheck = "123456789";
    EXPECT_EQ(crc16(reinterpret_cast<const quint8*>(pcCheck), 9), 0xBB3D);
    // The CRC starts from 0, so empty input gives 0.
    EXPECT_EQ(crc16(reinterpret_cast<const quint8*>(pcCheck), 0), 0);
    const quint8 aui8One[] = {0x01};
    EXPECT_EQ(crc16(aui8One, 1), 0xC0C1); // independent table entry 1
}

TEST(SerialMessage, BuildsTheExactFramesOfARequestAndAnAcknowledgement)
{
    CSerialMessage oRequest;
    oRequest.setMessageClass(E_MESSAGECLASS_CMD);
    oRequest.setSequenceNumber(1);
    const quint8 aui8Payload[] = {0x01, 0x01, 0x00, 0x00, 0x01};
    std::memcpy(oRequest.getPayload(), aui8Payload, sizeof aui8Payload);
    quint32 ui32Result = 0;
    // Header 0xc1 is class CMD (0xC0), no acknowledgement wanted (0x00) and number 1.
    const TFrame oExpectedRequest = {0xa7, 0xc1, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73, 0x3b};
    EXPECT_EQ(serialize(oRequest, 0, &ui32Result), oExpectedRequest);
    EXPECT_EQ(ui32Result, E_FRAMERESULT_COMPLETE);

    CSerialMessage oAck;
    oAck.setMessageClass(E_MESSAGECLASS_CMD);
    oAck.setAckType(E_ACKTYPE_ACK);
    oAck.setSequenceNumber(5);
    // Header 0xe5 is class CMD (0xC0), type ACK (0x20) and number 5.
    const TFrame oExpectedAck = {0xa7, 0xe5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0x72};
    EXPECT_EQ(serialize(oAck, 0), oExpectedAck);

    EXPECT_EQ(CSerialMessage::checkFrameCrc(oExpectedRequest.data()), 0u);
    EXPECT_EQ(CSerialMessage::messageClassOfFrame(oExpectedRequest.data()), E_MESSAGECLASS_CMD);
}

TEST(SerialMessage, CrcCoversBytesOneToFifteenButNotTheStartByte)
{
    const TFrame oGood = {0xa7, 0xe5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0x72};
    // Bytes 14 and 15 are the CRC itself, so damage to the checksum is covered as well as damage
    // to the content.
    for (int iByte = 1; iByte < 16; ++iByte)
    {
        TFrame oBad = oGood;
        oBad[iByte] ^= 0x01;
        EXPECT_EQ(CSerialMessage::checkFrameCrc(oBad.data()), 3u) << "byte " << iByte;
    }
    TFrame oStart = oGood;
    oStart[0] = 0x00;
    EXPECT_EQ(CSerialMessage::checkFrameCrc(oStart.data()), 0u);
}

TEST(SerialMessage, ShortMessageSendsAllTwelveBytesAndKeepsItsNumber)
{
    CSerialMessage oMessage;
    ASSERT_EQ(oMessage.setLength(3), 0u);
    // Fills all 12 bytes although the length is 3: the length does not limit what a short message
    // puts on the line.
    fillPattern(oMessage.getPayload(), 12);
    EXPECT_EQ(oMessage.setLength(13), 2u);
    EXPECT_EQ(oMessage.getLength(), 3u) << "a refused length leaves the old one";
    EXPECT_EQ(oMessage.getMaxLength(), 12u);

    // The first serialization assigns the sequence number; repeating it must give the same frame.
    const TFrame oFrame = serialize(oMessage, 0);
    EXPECT_TRUE(oMessage.isSequenceAssigned());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(oFrame[2 + i], 0x30 + i);
    EXPECT_EQ(oFrame[1] & 0xF0, 0x40);
    EXPECT_EQ(serialize(oMessage, 0)[1], oFrame[1]) << "the number is kept until release";

    quint32 ui32Result = 0;
    // A short message consists of chunk 0 alone, so asking for chunk 1 is refused like a null
    // buffer.
    serialize(oMessage, 1, &ui32Result);
    EXPECT_EQ(ui32Result, 2u);
    EXPECT_EQ(oMessage.serializeFrame(nullptr, 0), 2u);

    oMessage.setInUse();
    oMessage.release();
    EXPECT_FALSE(oMessage.isInUse());
    EXPECT_FALSE(oMessage.isSequenceAssigned());
    // Whoever takes the message next finds the old bytes and has to overwrite them.
    EXPECT_EQ(oMessage.getPayload()[0], 0x30) << "release does not clear the payload";
}

TEST(SerialMessage, ShortMessageReadsFramesOfItsClassesOnly)
{
    CSerialMessage oMessage;
    TFrame oFrame {};
    oFrame[1] = 0x5A; // DATA, ARQ, number 10
    oFrame[2] = 0x11;
    // The CRC bytes of this frame are zero and do not match, yet it is accepted:
    // deserializeFrame() does not check the CRC, so a caller has to use checkFrameCrc() first.
    EXPECT_EQ(oMessage.deserializeFrame(oFrame.data()), 1u);
    EXPECT_EQ(oMessage.getMessageClass(), E_MESSAGECLASS_DATA);
    EXPECT_EQ(oMessage.getAckType(), E_ACKTYPE_ARQ);
    EXPECT_EQ(oMessage.getSequenceNumber(), 10);
    EXPECT_EQ(oMessage.getPayload()[0], 0x11);

    oFrame[1] = 0x85;
    EXPECT_EQ(oMessage.deserializeFrame(oFrame.data()), 5u);
    EXPECT_EQ(oMessage.getMessageClass(), E_MESSAGECLASS_DATA) << "an LDAT frame changes nothing";
    // The class bits are now 00, which belong to neither DATA, LDAT nor CMD and have a result code
    // of their own.
    oFrame[1] = 0x05;
    EXPECT_EQ(oMessage.deserializeFrame(oFrame.data()), 6u);
}

TEST(SerialLongMessage, CutsThirteenBytesIntoTwoChunks)
{
    CSerialLongMessage oSender;
    ASSERT_EQ(oSender.setLength(13), 0u);
    EXPECT_EQ(oSender.getChunkCount(), 2);
    // Fills 21 bytes, not 13, because both chunks go out full and the bytes behind the set length
    // are compared as well.
    fillPattern(oSender.getPayload(), 21);
    const std::vector<TFrame> oFrames = allChunks(oSender);
    ASSERT_EQ(oFrames.size(), 2u);
    EXPECT_EQ(oFrames[0][1] & 0xC0, 0x80);
    EXPECT_EQ(oFrames[0][1], oFrames[1][1]) << "all chunks carry one header";
    EXPECT_EQ(oFrames[0][2], 0);
    EXPECT_EQ(oFrames[0][3], 2);
    // The first chunk spends two bytes on its index and the chunk count, leaving 10 for data;
    // later chunks carry only the index and hold 11.
    EXPECT_EQ(oFrames[0][4], 0x30);
    EXPECT_EQ(oFrames[0][13], 0x39);
    EXPECT_EQ(oFrames[1][2], 1);
    EXPECT_EQ(oFrames[1][3], 0x30 + 10);
    EXPECT_EQ(oFrames[1][13], 0x30 + 20);
    for (const TFrame& roFrame : oFrames)
        EXPECT_EQ(CSerialMessage::checkFrameCrc(roFrame.data()), 0u);

    CSerialLongMessage oReceiver;
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[0].data()), 0u);
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[1].data()), 1u);
    // The frames tell the number of chunks but not the exact length, so the receiver arrives at 10
    // + 11 = 21 where 13 was set.
    EXPECT_EQ(oReceiver.getLength(), 21u);
    EXPECT_EQ(std::memcmp(oReceiver.getPayload(), oSender.getPayload(), 21), 0);
}

TEST(SerialLongMessage, CarriesAFullPayloadOfTwelveChunks)
{
    CSerialLongMessage oSender;
    ASSERT_EQ(oSender.setLength(125), 0u);
    EXPECT_EQ(oSender.setLength(126), 2u);
    fillPattern(oSender.getPayload(), 125);
    const std::vector<TFrame> oFrames = allChunks(oSender);
    ASSERT_EQ(oFrames.size(), 12u);
    EXPECT_EQ(oFrames[11][2], 11);
    // Eleven chunks carry 10 + 10 * 11 = 120 bytes, so the twelfth starts at offset 120 and its
    // last five bytes end at frame byte 7.
    EXPECT_EQ(oFrames[11][3], 0x30 + 120);
    EXPECT_EQ(oFrames[11][7], 0x30 + 124);

    CSerialLongMessage oReceiver;
    quint32 ui32Result = 0;
    for (const TFrame& roFrame : oFrames)
        ui32Result = oReceiver.deserializeFrame(roFrame.data());
    EXPECT_EQ(ui32Result, 1u);
    EXPECT_EQ(std::memcmp(oReceiver.getPayload(), oSender.getPayload(), 125), 0);
    EXPECT_EQ(oReceiver.getLength(), 125u) << "bounded by the payload, not 11 * 12 - 1";
}

TEST(SerialLongMessage, RejectsChunksOfOtherMessagesAndCountsOutOfRange)
{
    CSerialLongMessage oSender;
    // 10 + 11 = 21 bytes are too few for 30, so a third chunk is needed.
    oSender.setLength(30);
    const std::vector<TFrame> oFrames = allChunks(oSender);
    ASSERT_EQ(oFrames.size(), 3u);

    CSerialLongMessage oReceiver;
    ASSERT_EQ(oReceiver.deserializeFrame(oFrames[0].data()), 0u);
    TFrame oForeign = oFrames[1];
    // Raises the sequence number by one, modulo 16, and keeps class and acknowledge type, so the
    // chunk differs from the expected one in its number alone.
    oForeign[1] = static_cast<quint8>((oForeign[1] & 0xF0) | ((oForeign[1] + 1) & 0x0F));
    EXPECT_EQ(oReceiver.deserializeFrame(oForeign.data()), 4u);
    EXPECT_EQ(oReceiver.getChunkCount(), 0);
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[1].data()), 5u) << "the reset message takes no more chunks";
    // A new first chunk starts over.
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[0].data()), 0u);
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[1].data()), 0u);
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[2].data()), 1u);

    TFrame oFirst = oFrames[0];
    // One above the limit of twelve chunks, and none at all.
    for (quint8 ui8Count : {quint8(13), quint8(0)})
    {
        oFirst[3] = ui8Count;
        EXPECT_EQ(oReceiver.deserializeFrame(oFirst.data()), 5u) << int(ui8Count);
    }

    // Announcing one chunk never completes and takes no chunk 1.
    oFirst[3] = 1;
    EXPECT_EQ(oReceiver.deserializeFrame(oFirst.data()), 0u);
    EXPECT_EQ(oReceiver.deserializeFrame(oFrames[1].data()), 5u);
}

TEST(SerialMessage, FrameToStringNamesNumberClassAckAndCommand)
{
    const TFrame oAck = {0xa7, 0xe5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0x72};
    EXPECT_EQ(CSerialMessage::frameToString(oAck.data()),
              "a7 e5 00 00 00 00 00 00 00 00 00 00 00 00 64 72   5 CMD  ACK  unknown command");
    TFrame oHeartbeat {};
    // 0xCC is class CMD, type NARQ and number 12; the command name comes from the payload byte set
    // next.
    oHeartbeat[1] = 0xCC;
    oHeartbeat[2] = 4;
    EXPECT_NE(CSerialMessage::frameToString(oHeartbeat.data()).find(" 12 CMD  NARQ heartbeat "), std::string::npos);
    TFrame oData {};
    oData[1] = 0x53;
    EXPECT_NE(CSerialMessage::frameToString(oData.data()).find("  3 DATA ARQ  "), std::string::npos);
    TFrame oLong {};
    oLong[1] = 0x80;
    const std::string sLong = CSerialMessage::frameToString(oLong.data());
    EXPECT_EQ(sLong.substr(sLong.size() - 2), "? ");
}

TEST(SequenceCounter, CountsModuloSixteen)
{
    // The counter is shared by the whole process, so the test starts from whatever number comes
    // next. Forty steps pass the change from 15 to 0 at least twice.
    quint8 ui8Previous = takeSequenceNumber();
    for (int i = 0; i < 40; ++i)
    {
        const quint8 ui8Next = takeSequenceNumber();
        EXPECT_EQ(ui8Next, (ui8Previous + 1) % 16);
        ui8Previous = ui8Next;
    }
}
