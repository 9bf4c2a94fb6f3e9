/*
 * Fixes the byte layout with which CVariant values travel in a CDataFrame and checks both
 * directions of the coding. A table of golden cases pairs a value with its payload in hex; one
 * test encodes the values and decodes them back, another cuts the payloads short and expects a
 * refusal. The remaining tests cover the empty value, vectors shared with copies, and the limits
 * of the frame payload. Frames start with one type byte and a two-byte tag, so payload offsets and
 * lengths are counted from byte 3.
 */
#include "utilities/variant.h"

#include "serial/data_frame.h"

#include "common/hex_bytes.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using NDataHandler::CDataFrame;
using NTestSupport::hexBytes;

namespace
{

// Copies the used part of the frame, header included, so that a comparison also catches a wrong
// length or a changed header.
std::vector<quint8> frameBytes(const CDataFrame& a_roFrame)
{
    return std::vector<quint8>(a_roFrame.getData(), a_roFrame.getData() + a_roFrame.getLength());
}

// Without a payload this frame is the three bytes 00 10 FE: the write type, then the tag with its
// high byte first. Encoding has to leave these in place and put the payload behind them.
CDataFrame writeFrame()
{
    CDataFrame oFrame;
    oFrame.setType(NDataHandler::E_FRAMETYPE_WRITE);
    oFrame.setTag(0x10FE);
    return oFrame;
}

// Builds the frame from raw bytes instead of through encode, so that decoding is tested on its
// own. The type byte 02 differs from the 00 of a written frame, while the tag is the same.
CDataFrame responseFrame(const std::vector<quint8>& a_roPayload)
{
    std::vector<quint8> oBytes = hexBytes("02 10 FE");
    oBytes.insert(oBytes.end(), a_roPayload.begin(), a_roPayload.end());
    CDataFrame oFrame;
    oFrame.copyFrom(oBytes.data(), static_cast<quint32>(oBytes.size()));
    return oFrame;
}

// One value and the payload it must produce, without the header. The value is held as a function,
// so every test that calls it gets a fresh one and cannot disturb another test.
struct TGoldenCase
{
    const char* pcName;
    std::function<CVariant()> fnMake;
    std::string oPayload;
};

// Each byte has a leading space so that the result can be appended directly to other hex text. A
// count of 0 gives an empty string.
std::string zerosHex(int a_iCount)
{
    std::string oHex;
    for (int i = 0; i < a_iCount; ++i)
        oHex += " 00";
    return oHex;
}

std::vector<TGoldenCase> goldenCases()
{
    std::vector<TGoldenCase> oCases;
    auto add = [&oCases](const char* a_pcName, std::function<CVariant()> a_fnMake, std::string a_oPayload) {
        oCases.push_back({a_pcName, std::move(a_fnMake), std::move(a_oPayload)});
    };
    add("ui8", [] { CVariant o; o.setUI8(0xAB); return o; }, "AB");
    add("i8", [] { CVariant o; o.setI8(-2); return o; }, "FE");
    add("ui16", [] { CVariant o; o.setUI16(0x0102); return o; }, "01 02");
    add("i16", [] { CVariant o; o.setI16(-2); return o; }, "FF FE");
    add("ui32", [] { CVariant o; o.setUI32(258); return o; }, "00 00 01 02");
    add("i32", [] { CVariant o; o.setI32(-258); return o; }, "FF FF FE FE");
    add("ui64", [] { CVariant o; o.setUI64(0x0102030405060708ull); return o; }, "01 02 03 04 05 06 07 08");
    add("i64", [] { CVariant o; o.setI64(-1); return o; }, "FF FF FF FF FF FF FF FF");
    add("f32", [] { CVariant o; o.setF32(1.0f); return o; }, "3F 80 00 00");
    add("f64", [] { CVariant o; o.setF64(1.0); return o; }, "3F F0 00 00 00 00 00 00");
    // The two bytes are written in the order value2, value1, so BB comes before AA. Different
    // values are needed to notice a swap.
    add("firingangle",
        [] {
            TFiringAngle oRecord;
            oRecord.angle = 1.0;
            oRecord.value1 = 0xAA;
            oRecord.value2 = 0xBB;
            CVariant o;
            o.setFiringAngle(oRecord);
            return o;
        },
        "3F F0 00 00 00 00 00 00 BB AA");
    add("speedpoint",
        [] {
            TSpeedPoint oRecord;
            oRecord.value = -2.0;
            oRecord.number = 0x0A0B0C0D;
            CVariant o;
            o.setSpeedPoint(oRecord);
            return o;
        },
        "C0 00 00 00 00 00 00 00 0A 0B 0C 0D");
    // The payload has 8 + 4 + 80 = 92 bytes. Only two characters are copied, without a terminator,
    // so the 78 zeros expected behind them depend on a new record starting with a zeroed text.
    add("errorlistentry",
        [] {
            TErrorListEntry oRecord;
            oRecord.value64 = 1;
            oRecord.value32 = 258;
            std::memcpy(oRecord.text, "E1", 2);
            CVariant o;
            o.setErrorListEntry(oRecord);
            return o;
        },
        "00 00 00 00 00 00 00 01 00 00 01 02 45 31" + zerosHex(78));
    add("ui64array", [] { CVariant o; o.setUI64Array(QVector<quint64> {1, 0x0200000000000003ull}); return o; },
        "00 00 00 00 00 00 00 01 02 00 00 00 00 00 00 03");
    add("f64array", [] { CVariant o; o.setF64Array(QVector<double> {1.0}); return o; }, "3F F0 00 00 00 00 00 00");
    add("f32array", [] { CVariant o; o.setF32Array(QVector<float> {1.0f, -0.5f}); return o; },
        "3F 80 00 00 BF 00 00 00");
    // Neither the element count nor the type is part of the payload: three elements give exactly
    // three bytes.
    add("ui8array", [] { CVariant o; o.setUI8Array(QVector<quint8> {1, 2, 3}); return o; }, "01 02 03");
    add("ui16array", [] { CVariant o; o.setUI16Array(QVector<quint16> {0x0102, 0x0304}); return o; },
        "01 02 03 04");
    add("ui32array", [] { CVariant o; o.setUI32Array(QVector<quint32> {0xF0001000u, 1}); return o; },
        "F0 00 10 00 00 00 00 01");
    // A count without elements still has a size: two elements of four bytes are written as eight
    // zeros, as if a vector of zeros had been set.
    add("ui32array without vector", [] { return CVariant(CVariant::E_TYPE_UI32ARRAY, 2); }, zerosHex(8));
    add("empty ui8array", [] { return CVariant(CVariant::E_TYPE_UI8ARRAY, 0); }, "");
    // The order on the wire is angle, value8, value16, flag, so 07 stands before 01 02. That makes
    // 8 + 1 + 2 + 1 = 12 bytes, with the flag written as 1.
    add("asoangle",
        [] {
            TAsoAngle oRecord;
            oRecord.angle = -2.5;
            oRecord.value16 = 0x0102;
            oRecord.value8 = 7;
            oRecord.flag = true;
            CVariant o;
            o.setAsoAngle(oRecord);
            return o;
        },
        "C0 04 00 00 00 00 00 00 07 01 02 01");
    // The text field takes 20 bytes here, two characters and 18 zeros, which makes 8 + 1 + 1 + 2 +
    // 20 = 32 bytes in all.
    add("alarmlogentry",
        [] {
            TAlarmLogEntry oRecord;
            oRecord.value64 = 0x0102030405060708ull;
            oRecord.value8A = 0x11;
            oRecord.value8B = 0x22;
            oRecord.value16 = 0x3344;
            std::memcpy(oRecord.text, "AL", 2);
            CVariant o;
            o.setAlarmLogEntry(oRecord);
            return o;
        },
        "01 02 03 04 05 06 07 08 11 22 33 44 41 4C" + zerosHex(18));
    add("temperature_timestamp",
        [] {
            TTemperatureTimestamp oRecord;
            oRecord.temperature = 0.5f;
            oRecord.timestamp = 1;
            CVariant o;
            o.setTemperatureTimestamp(oRecord);
            return o;
        },
        "3F 00 00 00 00 00 00 00 00 00 00 01");
    add("devcie_id", [] { CVariant o; o.setDeviceId(CDeviceID(1, 0x0203, 4)); return o; }, "01 02 03 04");
    // The parts take 1, 1, 2 and 4 bytes, so the version fills eight bytes, whereas the device id
    // above uses 1, 2 and 1.
    add("version_number", [] { CVariant o; o.setVersionNumber(NFirmware::CVersion(1, 2, 3, 4)); return o; },
        "01 02 00 03 00 00 00 04");
    return oCases;
}

} // namespace

// Each value goes through encode, decode and encode again, and both frames must equal the golden
// bytes. Comparing the second frame as well catches a decoder and encoder that agree with each
// other but not with the layout.
TEST(VariantFrame, GoldenBytesForEveryTypeAndDecodeBack)
{
    for (const TGoldenCase& roCase : goldenCases())
    {
        const CVariant oValue = roCase.fnMake();
        const std::vector<quint8> oPayload = hexBytes(roCase.oPayload);
        CDataFrame oFrame = writeFrame();
        ASSERT_TRUE(oValue.encode(oFrame)) << roCase.pcName;
        std::vector<quint8> oExpected = hexBytes("00 10 FE");
        oExpected.insert(oExpected.end(), oPayload.begin(), oPayload.end());
        EXPECT_EQ(frameBytes(oFrame), oExpected) << roCase.pcName;
        // The coded size counts the payload only, without the three header bytes.
        EXPECT_EQ(oValue.getCodedSize(), oPayload.size()) << roCase.pcName;

        // A reader sets type and count, then decodes the device's answer.
        CVariant oRead(oValue.getType(), oValue.getCount());
        ASSERT_TRUE(oRead.decode(responseFrame(oPayload))) << roCase.pcName;
        EXPECT_EQ(oRead.getType(), oValue.getType()) << roCase.pcName;
        EXPECT_EQ(oRead.getCount(), oValue.getCount()) << roCase.pcName;
        EXPECT_EQ(oRead.encodeToString(), oValue.encodeToString()) << roCase.pcName;
        CDataFrame oAgain = writeFrame();
        ASSERT_TRUE(oRead.encode(oAgain));
        EXPECT_EQ(frameBytes(oAgain), oExpected) << roCase.pcName;
    }
}

// A value of unknown type encodes successfully but adds nothing, so the frame keeps its three
// header bytes.
TEST(VariantFrame, NoValueLeavesTheFrameAndArraysDecodeIntoTheirOwnVector)
{
    CDataFrame oFrame = writeFrame();
    EXPECT_TRUE(CVariant().encode(oFrame));
    EXPECT_EQ(oFrame.getLength(), 3u);
    EXPECT_EQ(CVariant().getCodedSize(), 0u);

    // The bytes run from 0x30 to 0x45 and are all different, so a shifted, swapped or repeated
    // byte would show.
    std::vector<quint8> oPayload(22);
    for (size_t i = 0; i < oPayload.size(); ++i)
        oPayload[i] = static_cast<quint8>(0x30 + i);
    CVariant oKey(CVariant::E_TYPE_UI8ARRAY, 22);
    ASSERT_TRUE(oKey.decode(responseFrame(oPayload)));
    const QVector<quint8> oKeyBytes = oKey.getUI8Array();
    ASSERT_EQ(oKeyBytes.size(), 22);
    EXPECT_EQ(std::vector<quint8>(oKeyBytes.begin(), oKeyBytes.end()), oPayload);

    // A copy shares nothing with the value that is decoded into afterwards.
    CVariant oWords;
    oWords.setUI16Array(QVector<quint16> {1, 2});
    const CVariant oBefore(oWords);
    // QVector shares its data between copies until one is written to. Decoding must therefore not
    // write through a pointer into the old data, or oBefore and oHeld would change to 7 and 8 as
    // well.
    const QVector<quint16> oHeld = oWords.getUI16Array();
    ASSERT_TRUE(oWords.decode(responseFrame(hexBytes("00 07 00 08"))));
    EXPECT_EQ(oWords.getUI16Array(), (QVector<quint16> {7, 8}));
    EXPECT_EQ(oBefore.getUI16Array(), (QVector<quint16> {1, 2}));
    EXPECT_EQ(oHeld, (QVector<quint16> {1, 2}));
}

// The payload holds 100 bytes, so the largest count is 100 divided by the element size, rounded
// down: 50 for two bytes, 25 for four and 12 for eight. Each case pairs that count with one that
// is too large.
TEST(VariantFrame, EncodeRefusesValuesLargerThanTheFramePayload)
{
    struct TCase
    {
        CVariant oLargest;
        CVariant oTooLarge;
    };
    std::vector<TCase> oCases;
    {
        TCase oCase;
        oCase.oLargest.setUI8Array(QVector<quint8>(100, 1));
        oCase.oTooLarge.setUI8Array(QVector<quint8>(101, 1));
        oCases.push_back(oCase);
    }
    {
        TCase oCase;
        oCase.oLargest.setUI16Array(QVector<quint16>(50, 1));
        oCase.oTooLarge.setUI16Array(QVector<quint16>(51, 1));
        oCases.push_back(oCase);
    }
    {
        TCase oCase;
        oCase.oLargest.setUI32Array(QVector<quint32>(25, 1));
        oCase.oTooLarge.setUI32Array(QVector<quint32>(26, 1));
        oCases.push_back(oCase);
    }
    {
        TCase oCase;
        oCase.oLargest.setF32Array(QVector<float>(25, 1));
        oCase.oTooLarge.setF32Array(QVector<float>(26, 1));
        oCases.push_back(oCase);
    }
    {
        TCase oCase;
        oCase.oLargest.setUI64Array(QVector<quint64>(12, 1));
        oCase.oTooLarge.setUI64Array(QVector<quint64>(13, 1));
        oCases.push_back(oCase);
    }
    {
        TCase oCase;
        oCase.oLargest.setF64Array(QVector<double>(12, 1));
        oCase.oTooLarge.setF64Array(QVector<double>(13, 1));
        oCases.push_back(oCase);
    }
    {
        // A count alone, far beyond any frame: refused without building zeros.
        TCase oCase;
        oCase.oLargest = CVariant(CVariant::E_TYPE_UI32ARRAY, 25);
        // This count times four bytes is 17179869180, more than 32 bits can hold. The size must
        // still come out above the capacity, or the refusal would fail.
        oCase.oTooLarge = CVariant(CVariant::E_TYPE_UI32ARRAY, 0xFFFFFFFFu);
        oCases.push_back(oCase);
    }
    for (const TCase& roCase : oCases)
    {
        CDataFrame oFrame = writeFrame();
        EXPECT_TRUE(roCase.oLargest.encode(oFrame)) << roCase.oLargest.typeName().toStdString();
        EXPECT_LE(oFrame.getLength(), CDataFrame::FRAME_CAPACITY);
        // Twelve elements of eight bytes fill only 96 bytes, which with the header makes 99. The
        // other largest cases reach 103.
        EXPECT_GE(oFrame.getLength(), 99u);

        CDataFrame oRefused = writeFrame();
        EXPECT_FALSE(roCase.oTooLarge.encode(oRefused)) << roCase.oTooLarge.typeName().toStdString();
        // A refused value must not leave a partly written payload behind, so the frame still holds
        // just its header.
        EXPECT_EQ(frameBytes(oRefused), hexBytes("00 10 FE"));
        EXPECT_GT(roCase.oTooLarge.getCodedSize(), CDataFrame::PAYLOAD_CAPACITY);
    }
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_UI8ARRAY), 100u);
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_UI16ARRAY), 50u);
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_UI32ARRAY), 25u);
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_F32ARRAY), 25u);
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_UI64ARRAY), 12u);
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_F64ARRAY), 12u);
    // A type that is not an array has no element count, which is reported as 0.
    EXPECT_EQ(CVariant::maxArrayCount(CVariant::E_TYPE_UI32), 0u);
}

// One missing byte is enough for a refusal, and the value must then be as it was before, not half
// overwritten.
TEST(VariantFrame, DecodeRefusesAnswersShorterThanTheValue)
{
    for (const TGoldenCase& roCase : goldenCases())
    {
        const CVariant oValue = roCase.fnMake();
        std::vector<quint8> oPayload = hexBytes(roCase.oPayload);
        // An empty payload has no byte to remove, so the empty array cannot be tested this way.
        if (oPayload.empty())
            continue;
        oPayload.pop_back();
        // Starts from the full value rather than from zeros, so that a partial write by the failed
        // decode would change the text compared below.
        CVariant oRead(oValue);
        EXPECT_FALSE(oRead.decode(responseFrame(oPayload))) << roCase.pcName;
        EXPECT_EQ(oRead.encodeToString(), oValue.encodeToString()) << roCase.pcName; // unchanged
    }
    // A count a frame cannot carry is refused as well.
    CVariant oTooMany(CVariant::E_TYPE_UI8ARRAY, 101);
    // 100 bytes are the most a payload can carry, so no answer could ever satisfy a count of 101.
    EXPECT_FALSE(oTooMany.decode(responseFrame(std::vector<quint8>(100, 1))));
}
