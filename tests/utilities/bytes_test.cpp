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
    NUtilities::reverseBytes(&ui8Guard, 0);
    EXPECT_EQ(ui8Guard, 0x5A);
}

TEST(BytesToString, StopsAtFirstZeroAndReadsLatin1)
{
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0x41, 0x42, 0x00, 0x43, 0x44}), QString("AB"));
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0xE9}), QString(QChar(0x00E9)));
    EXPECT_EQ(NUtilities::bytesToString(QVector<quint8> {0x41, 0x42}), QString("AB"));
    EXPECT_TRUE(NUtilities::bytesToString(QVector<quint8> {}).isEmpty());
    EXPECT_TRUE(NUtilities::bytesToString(QVector<quint8> {0x00, 0x41}).isEmpty());

    EXPECT_EQ(NUtilities::bytesToString(QByteArray("AB\0CD", 5)), QString("AB"));
    EXPECT_EQ(NUtilities::bytesToString(QByteArray("\xE9", 1)), QString(QChar(0x00E9)));
    EXPECT_TRUE(NUtilities::bytesToString(QByteArray()).isEmpty());
}

TEST(OsWrapper, DebugOutputWritesWideTextAsUtf8Unchanged)
{
    std::string sCaptured;
    NPlatform::setDebugOutputSink([&](const std::string& a_rsText) { sCaptured += a_rsText; });
    NUtilities::debugOutput(L"Baud rate 460800 \u00e9\U0001F600\n");
    NPlatform::setDebugOutputSink({});
    EXPECT_EQ(sCaptured, "Baud rate 460800 \xC3\xA9\xF0\x9F\x98\x80\n");
}

TEST(OsWrapper, SleepWaitsAtLeastTheGivenTime)
{
    const std::uint64_t ui64Start = NPlatform::tickMs();
    NUtilities::sleep(30);
    EXPECT_GE(NPlatform::tickMs() - ui64Start, 30u);
}
