/*
 * Checks the byte helpers (reversal in place, big-endian conversion, decoding to QString) and the
 * wrappers for debug text and sleeping. The byte tests compare plain input and output, while the
 * wrapper tests observe the effect through NPlatform's sink and clock.
 */
#include "utilities/big_endian.h"
#include "utilities/bytes.h"
#include "utilities/os_wrapper.h"

#include "platform/clock.h"
#include "platform/debug_output.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ReverseBytes, ReversesInPlaceAndLeavesShortInputAlone)
{
    struct TCase
    {
        std::vector<quint8> oInput;
        std::vector<quint8> oExpected;
    };
    const TCase aoCases[] = {
        {{1, 2, 3, 4}, {4, 3, 2, 1}},
        {{1, 2, 3}, {3, 2, 1}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
        {{9}, {9}},
    };
    for (const TCase& roCase : aoCases)
    {
        std::vector<quint8> oData = roCase.oInput;
        NUtilities::reverseBytes(oData.data(), static_cast<quint32>(oData.size()));
        EXPECT_EQ(oData, roCase.oExpected);
    }
    quint8 ui8Guard = 0x5A;
    // With length 0, an unsigned index of size - 1 would wrap around, so the call must leave the
    // guard byte as it was.
    NUtilities::reverseBytes(&ui8Guard, 0);
    EXPECT_EQ(ui8Guard, 0x5A);
}

// Every width the formats use, integers and IEEE 754 values alike: most
// significant byte first, and back to the same value.
TEST(BigEndian, WritesMostSignificantFirstAndReadsBack)
{
    const auto bytesOf = [](auto a_tValue) {
        // The 0xEE filling makes a byte that the writer skips show up in the comparison instead of
        // passing as a zero.
        std::vector<quint8> oBytes(sizeof(a_tValue), 0xEE);
        NUtilities::writeBigEndian(oBytes.data(), a_tValue);
        EXPECT_EQ(NUtilities::readBigEndian<decltype(a_tValue)>(oBytes.data()), a_tValue);
        return oBytes;
    };
    EXPECT_EQ(bytesOf(quint8(0xA5)), (std::vector<quint8> {0xA5}));
    EXPECT_EQ(bytesOf(quint16(0x1234)), (std::vector<quint8> {0x12, 0x34}));
    EXPECT_EQ(bytesOf(qint16(-2)), (std::vector<quint8> {0xFF, 0xFE}));
    EXPECT_EQ(bytesOf(quint32(0xA1B2C3D4)), (std::vector<quint8> {0xA1, 0xB2, 0xC3, 0xD4}));
    EXPECT_EQ(bytesOf(quint64(0x0102030405060708ULL)), (std::vector<quint8> {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bytesOf(qint64(-1)), (std::vector<quint8>(8, 0xFF)));
    EXPECT_EQ(bytesOf(1.0f), (std::vector<quint8> {0x3F, 0x80, 0x00, 0x00}));
    // -2.5 is -1.25 * 2^1: the sign bit and the exponent 1023 + 1 = 0x400 give 0xC00, and the
    // fraction 0.25 starts with the hex digit 4, hence C0 04.
    EXPECT_EQ(bytesOf(-2.5), (std::vector<quint8> {0xC0, 0x04, 0, 0, 0, 0, 0, 0}));
}

TEST(BytesToString, StopsAtFirstZeroAndReadsLatin1)
{
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0x41, 0x42, 0x00, 0x43, 0x44}), QString("AB"));
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0xE9}), QString(QChar(0x00E9)));
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0x41, 0x42}), QString("AB"));
    EXPECT_TRUE(NUtilities::bytesToString(QVector<quint8> {}).isEmpty());
    EXPECT_TRUE(NUtilities::bytesToString(QVector<quint8> {0x00, 0x41}).isEmpty());

    // The explicit length 5 keeps the bytes after the embedded zero in the array, so it is
    // bytesToString that has to stop there.
    EXPECT_EQ(NUtilities::bytesToString(QByteArray("AB\0CD", 5)), QString("AB"));
    EXPECT_EQ(NUtilities::bytesToString(QByteArray("\xE9", 1)), QString(QChar(0x00E9)));
    EXPECT_TRUE(NUtilities::bytesToString(QByteArray()).isEmpty());
}

TEST(OsWrapper, DebugOutputWritesWideTextAsUtf8Unchanged)
{
    std::string sCaptured;
    NPlatform::setDebugOutputSink([&](const std::string& a_rsText) { sCaptured += a_rsText; });
    NUtilities::debugOutput(L"Baud rate 460800 \u00e9\U0001F600\n");
    // The sink holds a reference to the local sCaptured, so it is replaced before that string goes
    // out of scope.
    NPlatform::setDebugOutputSink({});
    // U+00E9 takes two bytes in UTF-8 and U+1F600 four, whether wchar_t stores the latter as one
    // unit or as a surrogate pair.
    EXPECT_EQ(sCaptured, "Baud rate 460800 \xC3\xA9\xF0\x9F\x98\x80\n");
}

TEST(OsWrapper, SleepWaitsAtLeastTheGivenTime)
{
    const std::uint64_t ui64Start = NPlatform::tickMs();
    NUtilities::sleep(30);
    // Only the lower bound is checked, because the scheduler may wake the thread later.
    EXPECT_GE(NPlatform::tickMs() - ui64Start, 30u);
}
