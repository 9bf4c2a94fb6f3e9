/*
 * Pins down the byte layout and the buffer rules of a data frame. A frame is one type byte, a
 * two-byte tag and up to 100 payload bytes, with numbers stored high byte first. Setters build the
 * frame in its own buffer, and each payload setter replaces the payload before it; attach()
 * instead lets the getters read outside bytes in place until a setter or clear() lets them go. The
 * tests compare whole frames with literal bytes, read the records back, and probe the limits: too
 * many elements for a setter, too few received bytes for a getter.
 */
#include "serial/data_frame.h"

#include "common/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using NDataHandler::CDataFrame;
using NTestSupport::hexBytes;

namespace
{

// Copies the bytes out through getData(), so it works for own and attached buffers alike, and the
// result stays valid when the frame changes afterwards.
std::vector<quint8> frameBytes(const CDataFrame& a_roFrame)
{
    return std::vector<quint8>(a_roFrame.getData(), a_roFrame.getData() + a_roFrame.getLength());
}

// Drops the three header bytes. qMin keeps the start inside the vector for shorter frames: one of
// two bytes gives an empty payload instead of an iterator past the end.
std::vector<quint8> payloadBytes(const CDataFrame& a_roFrame)
{
    const std::vector<quint8> oAll = frameBytes(a_roFrame);
    return std::vector<quint8>(oAll.begin() + qMin<size_t>(3, oAll.size()), oAll.end());
}

// A frame with the header 00 12 34 in its own buffer. It is returned by value, so the caller's
// frame must not point into the buffer of the local one.
CDataFrame writeFrame()
{
    CDataFrame oFrame;
    oFrame.setType(NDataHandler::E_FRAMETYPE_WRITE);
    oFrame.setTag(0x1234);
    return oFrame;
}

// Received bytes in a heap block of exactly their size, so that a read past
// them is caught by AddressSanitizer.
struct TReceived
{
    // Empty input still gets a block of one byte while the length stays 0, so the getters see a
    // usable pointer with no bytes behind it.
    explicit TReceived(const std::vector<quint8>& a_roBytes)
        : m_poBytes(new quint8[a_roBytes.empty() ? 1 : a_roBytes.size()])
        , m_ui32Length(static_cast<quint32>(a_roBytes.size()))
    {
        if (!a_roBytes.empty())
            std::memcpy(m_poBytes, a_roBytes.data(), a_roBytes.size());
    }
    ~TReceived()
    {
        delete[] m_poBytes;
    }
    // The destructor deletes the block, so a copy would delete it a second time.
    TReceived(const TReceived&) = delete;
    TReceived& operator=(const TReceived&) = delete;

    quint8* m_poBytes;
    quint32 m_ui32Length;
};

} // namespace

TEST(DataFrame, TypeAndTagInEitherOrder)
{
    CDataFrame oFrame;
    EXPECT_EQ(oFrame.getLength(), 0u);
    EXPECT_EQ(oFrame.getType(), CDataFrame::NO_FRAME_TYPE);
    EXPECT_EQ(oFrame.getTag(), 0);
    oFrame.setType(5);
    oFrame.setTag(0x1234);
    EXPECT_EQ(frameBytes(oFrame), hexBytes("05 12 34"));
    EXPECT_EQ(oFrame.getType(), 5);
    EXPECT_EQ(oFrame.getTag(), 0x1234);

    // The tag goes to bytes 1 and 2 even while no type is set, and setting the type afterwards
    // must not wipe it.
    CDataFrame oOther;
    oOther.setTag(0x1234);
    oOther.setType(5);
    EXPECT_EQ(frameBytes(oOther), hexBytes("05 12 34"));

    // A payload is dropped again by the next type or tag.
    oFrame.setUI8Array(hexBytes("01 02").data(), 2);
    EXPECT_EQ(oFrame.getLength(), 5u);
    oFrame.setTag(0xABCD);
    EXPECT_EQ(frameBytes(oFrame), hexBytes("05 AB CD"));
}

TEST(DataFrame, AttachReadsInPlaceAndSettersReturnToTheOwnBuffer)
{
    const std::vector<quint8> oOutside = hexBytes("02 FF F3 00 00 01 02");
    // Declared before the frames that attach to it, so that it is destroyed after them; an
    // attached frame only points at these bytes.
    TReceived oReceived(oOutside);
    CDataFrame oFrame;
    oFrame.attach(oReceived.m_poBytes, oReceived.m_ui32Length);
    EXPECT_EQ(oFrame.getData(), oReceived.m_poBytes);
    EXPECT_EQ(oFrame.getLength(), 7u);
    EXPECT_EQ(oFrame.getType(), NDataHandler::E_FRAMETYPE_READ_RESPONSE);
    EXPECT_EQ(oFrame.getTag(), 0xFFF3);
    quint32 ui32Value = 0;
    // The payload 00 00 01 02 is read high byte first and gives 0x0102, which is 258.
    EXPECT_TRUE(oFrame.getUI32Array(&ui32Value, 1));
    EXPECT_EQ(ui32Value, 0x0102u);

    // A copy of an attached frame reads the same outside bytes.
    const CDataFrame oCopy(oFrame);
    EXPECT_EQ(oCopy.getData(), oReceived.m_poBytes);

    oFrame.setType(NDataHandler::E_FRAMETYPE_READ_REQUEST);
    // The setter leaves the attached bytes and starts again in the own buffer. The length falls
    // from 7 to the bare header of 3, and the outside block must stay unchanged.
    EXPECT_NE(oFrame.getData(), oReceived.m_poBytes);
    EXPECT_EQ(oFrame.getLength(), 3u);
    EXPECT_EQ(std::vector<quint8>(oReceived.m_poBytes, oReceived.m_poBytes + 7), oOutside);

    // A payload setter on an attached frame also goes back to the own
    // buffer, so its length never describes the outside bytes.
    CDataFrame oAttached;
    // Just 3 of the 7 bytes are attached, while the record needs 3 + 8 + 4 + 80 = 95. Written in
    // place it would run far past the end of the block.
    oAttached.attach(oReceived.m_poBytes, 3);
    oAttached.setErrorListEntry(TErrorListEntry());
    EXPECT_NE(oAttached.getData(), oReceived.m_poBytes);
    EXPECT_EQ(oAttached.getLength(), 95u);
    EXPECT_EQ(std::vector<quint8>(oReceived.m_poBytes, oReceived.m_poBytes + 7), oOutside);
}

TEST(DataFrame, CopyFromCutsAtCapacityAndClearLeavesOutsideBytes)
{
    std::vector<quint8> oLong(200);
    for (size_t i = 0; i < oLong.size(); ++i)
        oLong[i] = static_cast<quint8>(i);
    CDataFrame oFrame;
    oFrame.copyFrom(oLong.data(), static_cast<quint32>(oLong.size()));
    // 200 bytes are offered and 103 kept, the header of 3 plus the payload limit of 100. The rest
    // is cut off without an error, so a caller has to compare lengths to notice.
    EXPECT_EQ(oFrame.getLength(), 103u);
    EXPECT_EQ(frameBytes(oFrame), std::vector<quint8>(oLong.begin(), oLong.begin() + 103));
    oLong[0] = 0xEE; // the frame holds its own copy
    // Byte 0 of the source was 0 when it was copied; a frame still pointing at the source would
    // now return 0xEE.
    EXPECT_EQ(oFrame.getType(), 0);

    oFrame.copyFrom(oLong.data(), 0);
    EXPECT_EQ(oFrame.getLength(), 0u);
    // A null pointer counts as no data, whatever length comes with it.
    oFrame.copyFrom(nullptr, 10);
    EXPECT_EQ(oFrame.getLength(), 0u);

    // A copy of a frame on its own buffer is independent of it.
    CDataFrame oOwn = writeFrame();
    // The copy has to point at its own buffer. If it took over the data pointer of oOwn, the new
    // tag 0x9999 would appear in both.
    CDataFrame oCopy(oOwn);
    oOwn.setTag(0x9999);
    EXPECT_EQ(oCopy.getTag(), 0x1234);
    EXPECT_NE(oCopy.getData(), oOwn.getData());

    // clear: an own-buffer frame stays as it is, an attached one is let go.
    oCopy.clear();
    EXPECT_EQ(frameBytes(oCopy), hexBytes("00 12 34"));
    CDataFrame oAttached;
    oAttached.attach(oLong.data(), 50);
    oAttached.clear();
    EXPECT_EQ(oAttached.getLength(), 0u);
    // After clear() the frame points away from the vector, so the vector may go away without
    // leaving the frame a dangling pointer.
    EXPECT_NE(oAttached.getData(), oLong.data());
    oAttached.attach(nullptr, 50);
    EXPECT_EQ(oAttached.getLength(), 0u);
}

TEST(DataFrame, RecordGoldenBytesAndRoundTrips)
{
    // One frame serves for all the records: each setter overwrites the last payload and sets the
    // length anew, while the header 00 12 34 stays.
    CDataFrame oFrame = writeFrame();

    TFiringAngle oFiring;
    oFiring.angle = 1.0;
    oFiring.value1 = 0xAA;
    oFiring.value2 = 0xBB;
    oFrame.setFiringAngle(oFiring);
    // The angle is an IEEE 754 double, with 1.0 stored as 3F F0 and six zero bytes. value2 goes
    // out before value1, against the order in which they are assigned above; swapping them breaks
    // the format.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 3F F0 00 00 00 00 00 00 BB AA"));
    TFiringAngle oFiringBack;
    ASSERT_TRUE(oFrame.getFiringAngle(oFiringBack));
    EXPECT_EQ(oFiringBack.angle, 1.0);
    EXPECT_EQ(oFiringBack.value1, 0xAA);
    EXPECT_EQ(oFiringBack.value2, 0xBB);

    TSpeedPoint oSpeed;
    oSpeed.value = 2.0;
    oSpeed.number = 0x01020304;
    oFrame.setSpeedPoint(oSpeed);
    // 8 bytes for the double 2.0 and 4 for the number, so the frame is 3 + 12 = 15 bytes long.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 40 00 00 00 00 00 00 00 01 02 03 04"));
    TSpeedPoint oSpeedBack;
    ASSERT_TRUE(oFrame.getSpeedPoint(oSpeedBack));
    EXPECT_EQ(oSpeedBack.value, 2.0);
    EXPECT_EQ(oSpeedBack.number, 0x01020304u);

    TAsoAngle oAso;
    oAso.angle = -2.5;
    oAso.value16 = 0x0102;
    oAso.value8 = 7;
    oAso.flag = true;
    oFrame.setAsoAngle(oAso);
    // -2.5 is -1.25 * 2, which gives the leading bytes C0 04. The single byte value8 comes before
    // the two bytes of value16, and the flag is last.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 C0 04 00 00 00 00 00 00 07 01 02 01"));
    TAsoAngle oAsoBack;
    ASSERT_TRUE(oFrame.getAsoAngle(oAsoBack));
    EXPECT_EQ(oAsoBack.angle, -2.5);
    EXPECT_EQ(oAsoBack.value16, 0x0102);
    EXPECT_EQ(oAsoBack.value8, 7);
    EXPECT_TRUE(oAsoBack.flag);
    // Only the byte 1 is true.
    std::vector<quint8> oAsoTwo = hexBytes("02 12 34 C0 04 00 00 00 00 00 00 07 01 02 02");
    CDataFrame oReceived;
    oReceived.attach(oAsoTwo.data(), static_cast<quint32>(oAsoTwo.size()));
    ASSERT_TRUE(oReceived.getAsoAngle(oAsoBack));
    // oAsoBack.flag was true from the round trip before, so the getter has to write false here and
    // not just leave the field alone.
    EXPECT_FALSE(oAsoBack.flag);

    TTemperatureTimestamp oTemperature;
    oTemperature.temperature = 0.5f;
    oTemperature.timestamp = 1;
    oFrame.setTemperatureTimestamp(oTemperature);
    // The temperature is a 4-byte float, 3F 00 00 00 for 0.5, and the timestamp takes 8 bytes.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 3F 00 00 00 00 00 00 00 00 00 00 01"));
    TTemperatureTimestamp oTemperatureBack;
    ASSERT_TRUE(oFrame.getTemperatureTimestamp(oTemperatureBack));
    EXPECT_EQ(oTemperatureBack.temperature, 0.5f);
    EXPECT_EQ(oTemperatureBack.timestamp, 1u);

    oFrame.setVersionNumber(NFirmware::CVersion(1, 2, 3, 4));
    // The four parts have different widths, 1, 1, 2 and 4 bytes, so the payload is 8 bytes long.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 01 02 00 03 00 00 00 04"));
    NFirmware::CVersion oVersion;
    ASSERT_TRUE(oFrame.getVersionNumber(oVersion));
    EXPECT_EQ(oVersion, NFirmware::CVersion(1, 2, 3, 4));

    oFrame.setDeviceId(CDeviceID(1, 0x0203, 4));
    // The middle part takes two bytes and the outer ones one each; 0x0203 shows their order.
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 01 02 03 04"));
    CDeviceID oDevice;
    ASSERT_TRUE(oFrame.getDeviceId(oDevice));
    EXPECT_EQ(oDevice, CDeviceID(1, 0x0203, 4));
}

TEST(DataFrame, TextRecordsCarryTheirWholeTextFields)
{
    CDataFrame oFrame = writeFrame();

    TErrorListEntry oError;
    oError.value64 = 0x0102030405060708ull;
    oError.value32 = 258;
    // Copies no NUL. The bytes up to the Z are expected as 0, so a new entry must start with its
    // text cleared.
    std::memcpy(oError.text, "Hi", 2);
    oError.text[79] = 'Z'; // bytes behind the NUL travel too
    oFrame.setErrorListEntry(oError);
    ASSERT_EQ(oFrame.getLength(), 95u);
    std::vector<quint8> oExpected = hexBytes("01 02 03 04 05 06 07 08 00 00 01 02 48 69");
    // 12 bytes of numbers and 80 of text. The literal above already holds the 12 and the "Hi", so
    // resize() adds the zeros behind them, and the last one becomes the Z.
    oExpected.resize(12 + 80, 0);
    oExpected.back() = 'Z';
    EXPECT_EQ(payloadBytes(oFrame), oExpected);
    TErrorListEntry oErrorBack;
    ASSERT_TRUE(oFrame.getErrorListEntry(oErrorBack));
    EXPECT_EQ(oErrorBack.value64, oError.value64);
    EXPECT_EQ(oErrorBack.value32, 258u);
    EXPECT_EQ(std::memcmp(oErrorBack.text, oError.text, sizeof(oError.text)), 0);

    TAlarmLogEntry oAlarm;
    oAlarm.value64 = 1;
    oAlarm.value8A = 0x11;
    oAlarm.value8B = 0x22;
    oAlarm.value16 = 0x3344;
    std::memset(oAlarm.text, 'A', sizeof(oAlarm.text)); // full field, no NUL
    oFrame.setAlarmLogEntry(oAlarm);
    // 3 header bytes, 8 + 1 + 1 + 2 for the numbers and 20 of text make 35.
    ASSERT_EQ(oFrame.getLength(), 35u);
    oExpected = hexBytes("00 00 00 00 00 00 00 01 11 22 33 44");
    oExpected.resize(12 + 20, 'A');
    EXPECT_EQ(payloadBytes(oFrame), oExpected);
    TAlarmLogEntry oAlarmBack;
    ASSERT_TRUE(oFrame.getAlarmLogEntry(oAlarmBack));
    EXPECT_EQ(oAlarmBack.value64, 1u);
    EXPECT_EQ(oAlarmBack.value8A, 0x11);
    EXPECT_EQ(oAlarmBack.value8B, 0x22);
    EXPECT_EQ(oAlarmBack.value16, 0x3344);
    EXPECT_EQ(std::memcmp(oAlarmBack.text, oAlarm.text, sizeof(oAlarm.text)), 0);
}

TEST(DataFrame, ArrayGoldenBytesAndCapacity)
{
    CDataFrame oFrame = writeFrame();

    const quint16 aui16[] = {0x0102, 0x0304};
    ASSERT_TRUE(oFrame.setUI16Array(aui16, 2));
    EXPECT_EQ(frameBytes(oFrame), hexBytes("00 12 34 01 02 03 04"));
    // A count of 0 is accepted and removes the old payload, leaving just the header.
    ASSERT_TRUE(oFrame.setUI16Array(aui16, 0));
    EXPECT_EQ(oFrame.getLength(), 3u);

    const quint64 aui64[] = {0x0102030405060708ull};
    ASSERT_TRUE(oFrame.setUI64Array(aui64, 1));
    EXPECT_EQ(payloadBytes(oFrame), hexBytes("01 02 03 04 05 06 07 08"));
    const double ad[] = {1.0, -2.0};
    ASSERT_TRUE(oFrame.setF64Array(ad, 2));
    EXPECT_EQ(payloadBytes(oFrame), hexBytes("3F F0 00 00 00 00 00 00 C0 00 00 00 00 00 00 00"));
    const float af[] = {1.0f, 0.5f};
    ASSERT_TRUE(oFrame.setF32Array(af, 2));
    EXPECT_EQ(payloadBytes(oFrame), hexBytes("3F 80 00 00 3F 00 00 00"));
    const quint32 aui32[] = {258, 0xA1B2C3D4};
    ASSERT_TRUE(oFrame.setUI32Array(aui32, 2));
    EXPECT_EQ(payloadBytes(oFrame), hexBytes("00 00 01 02 A1 B2 C3 D4"));
    const quint8 aui8[] = {9, 8, 7};
    ASSERT_TRUE(oFrame.setUI8Array(aui8, 3));
    EXPECT_EQ(payloadBytes(oFrame), hexBytes("09 08 07"));
    quint8 aui8Back[3] = {};
    ASSERT_TRUE(oFrame.getUI8Array(aui8Back, 3));
    EXPECT_EQ(std::vector<quint8>(aui8Back, aui8Back + 3), hexBytes("09 08 07"));

    // The largest arrays fill the frame; one element more is refused and
    // leaves the frame as it was.
    std::vector<quint8> oBytes(101, 0x5A);
    // Like oBytes, these vectors hold one element more than fits in 100 bytes, so even the calls
    // to be refused get a source as long as they claim.
    std::vector<quint16> oWords(51, 0x5A5A);
    std::vector<quint32> oLongs(26, 7);
    std::vector<float> oFloats(26, 1.0f);
    std::vector<quint64> oQuads(13, 7);
    std::vector<double> oDoubles(13, 1.0);
    struct TCase
    {
        const char* pcKind;
        bool bMaxOk;
        bool bOverRefused;
    };
    CDataFrame oBig = writeFrame();
    // Entries of a braced list are evaluated from left to right, so each oversized call meets the
    // frame its own largest call has just filled. Twelve 8-byte elements take 96 bytes and give
    // length 99; a thirteenth would need 104, so 4 bytes stay unused. All calls have run before
    // the loop below, which just reports their results.
    const TCase aoCases[] = {
        {"u8", oBig.setUI8Array(oBytes.data(), 100) && oBig.getLength() == 103, !oBig.setUI8Array(oBytes.data(), 101)},
        {"u16", oBig.setUI16Array(oWords.data(), 50) && oBig.getLength() == 103,
            !oBig.setUI16Array(oWords.data(), 51)},
        {"u32", oBig.setUI32Array(oLongs.data(), 25) && oBig.getLength() == 103,
            !oBig.setUI32Array(oLongs.data(), 26)},
        {"f32", oBig.setF32Array(oFloats.data(), 25) && oBig.getLength() == 103,
            !oBig.setF32Array(oFloats.data(), 26)},
        {"u64", oBig.setUI64Array(oQuads.data(), 12) && oBig.getLength() == 99,
            !oBig.setUI64Array(oQuads.data(), 13) && oBig.getLength() == 99},
        {"f64", oBig.setF64Array(oDoubles.data(), 12) && oBig.getLength() == 99,
            !oBig.setF64Array(oDoubles.data(), 13) && oBig.getLength() == 99},
    };
    for (const TCase& roCase : aoCases)
    {
        EXPECT_TRUE(roCase.bMaxOk) << roCase.pcKind;
        EXPECT_TRUE(roCase.bOverRefused) << roCase.pcKind;
    }
    // Adding the 3 header bytes to this count would wrap to 2 in 32 bits and seem to fit, so the
    // count itself has to be checked.
    EXPECT_FALSE(oBig.setUI8Array(oBytes.data(), 0xFFFFFFFFu));
    // 8 * 0x20000001 is 0x100000008, which leaves 8 in 32 bits and would pass for a single
    // element.
    EXPECT_FALSE(oBig.setUI64Array(oQuads.data(), 0x20000001u)); // 8 * count wraps in 32 bits
    EXPECT_FALSE(oBig.setUI8Array(nullptr, 1));
    // Still the length from the last accepted f64 array, as none of the refused calls may touch
    // the frame.
    EXPECT_EQ(oBig.getLength(), 99u);
    EXPECT_EQ(CDataFrame::maxArrayCount(1), 100u);
    // 100 / 8 is 12.5, rounded down to whole elements.
    EXPECT_EQ(CDataFrame::maxArrayCount(8), 12u);
}

TEST(DataFrame, GettersRefuseFramesTooShortForTheValue)
{
    // Every received length from 0 up to one byte short of each value: the
    // getter refuses, leaves the value alone and reads nothing past the
    // received bytes.
    const std::vector<quint8> oFull(103, 0x77);
    for (quint32 ui32Length = 0; ui32Length < 103; ++ui32Length)
    {
        // Each pass gets a new block of exactly ui32Length bytes, so a getter that reads before
        // checking the length runs off its end.
        TReceived oReceived(std::vector<quint8>(oFull.begin(), oFull.begin() + ui32Length));
        CDataFrame oFrame;
        oFrame.attach(oReceived.m_poBytes, oReceived.m_ui32Length);

        TErrorListEntry oError;
        // The limits are the header plus the record's size, here 3 + 92. Longer frames are
        // accepted as well, so trailing bytes do not make a getter fail.
        EXPECT_EQ(oFrame.getErrorListEntry(oError), ui32Length >= 95);
        TAlarmLogEntry oAlarm;
        EXPECT_EQ(oFrame.getAlarmLogEntry(oAlarm), ui32Length >= 35);
        TFiringAngle oFiring;
        EXPECT_EQ(oFrame.getFiringAngle(oFiring), ui32Length >= 13);
        TSpeedPoint oSpeed;
        EXPECT_EQ(oFrame.getSpeedPoint(oSpeed), ui32Length >= 15);
        TAsoAngle oAso;
        EXPECT_EQ(oFrame.getAsoAngle(oAso), ui32Length >= 15);
        TTemperatureTimestamp oTemperature;
        EXPECT_EQ(oFrame.getTemperatureTimestamp(oTemperature), ui32Length >= 15);
        // Starts with values that the 0x77 bytes cannot produce, so that a refused getter that
        // wrote anything would be noticed.
        CDeviceID oDevice(9, 9, 9);
        EXPECT_EQ(oFrame.getDeviceId(oDevice), ui32Length >= 7);
        if (ui32Length < 7)
        {
            EXPECT_EQ(oDevice, CDeviceID(9, 9, 9));
        }
        NFirmware::CVersion oVersion(9, 9, 9, 9);
        EXPECT_EQ(oFrame.getVersionNumber(oVersion), ui32Length >= 11);
        if (ui32Length < 11)
        {
            EXPECT_EQ(oVersion, NFirmware::CVersion(9, 9, 9, 9));
        }

        quint8 aui8[100] = {};
        // The loop stops at 102 bytes, so the 100 elements are refused on every pass, at the last
        // one for want of a single byte.
        EXPECT_EQ(oFrame.getUI8Array(aui8, 100), ui32Length >= 103);
        quint16 aui16[50] = {};
        EXPECT_EQ(oFrame.getUI16Array(aui16, 50), ui32Length >= 103);
        // With 7 to 10 bytes the first element is complete but the second is not. aui32[0] must
        // still be 5 then: the length is checked for the whole array before anything is stored.
        quint32 aui32[2] = {5, 5};
        EXPECT_EQ(oFrame.getUI32Array(aui32, 2), ui32Length >= 11);
        if (ui32Length < 11)
        {
            EXPECT_EQ(aui32[0], 5u);
        }
        float af[1] = {};
        EXPECT_EQ(oFrame.getF32Array(af, 1), ui32Length >= 7);
        quint64 aui64[12] = {};
        EXPECT_EQ(oFrame.getUI64Array(aui64, 12), ui32Length >= 99);
        double ad[1] = {};
        EXPECT_EQ(oFrame.getF64Array(ad, 1), ui32Length >= 11);
        EXPECT_EQ(oFrame.getType(), ui32Length >= 1 ? 0x77 : CDataFrame::NO_FRAME_TYPE);
        // The tag needs both of its bytes. With 2 received bytes half of it is there, and the
        // result is 0, not 0x77 or 0x7700.
        EXPECT_EQ(oFrame.getTag(), ui32Length >= 3 ? 0x7777 : 0);
    }

    // A count beyond the frame's capacity is refused whatever the length.
    CDataFrame oFrame;
    oFrame.copyFrom(oFull.data(), 103);
    // Room for all 101 elements, so the refusal comes from the frame's limit of 100.
    std::vector<quint8> oMany(101);
    EXPECT_FALSE(oFrame.getUI8Array(oMany.data(), 101));
    quint8 ui8Zero = 0;
    // Asking for no elements succeeds, matching the setters, which accept a count of 0 too.
    EXPECT_TRUE(oFrame.getUI8Array(&ui8Zero, 0));
}
