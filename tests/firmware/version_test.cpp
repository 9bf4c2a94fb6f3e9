/*
 * Pins how CVersion is stored, packed, read from text and ordered. Its four parts are major and
 * minor with 8 bits each, build with 16 and revision with 32, and the tests push each one to its
 * limits. Most cases start from a version that is already filled, because what stays unchanged
 * matters as much as what is written.
 */
#include "firmware/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NFirmware::CVersion;

namespace
{

// fromString splits its text in place, so each call gets a writable copy.
bool readVersion(CVersion& a_roVersion, const std::string& a_rsText)
{
    std::vector<char> acText(a_rsText.begin(), a_rsText.end());
    // The iterators copy the characters without a terminator, which fromString() needs to find the
    // end.
    acText.push_back('\0');
    return a_roVersion.fromString(acText.data(), ".");
}

void expectVersion(const CVersion& a_roVersion, quint8 a_ui8Major, quint8 a_ui8Minor, quint16 a_ui16Build,
                   quint32 a_ui32Revision)
{
    EXPECT_EQ(a_roVersion.getMajor(), a_ui8Major);
    EXPECT_EQ(a_roVersion.getMinor(), a_ui8Minor);
    EXPECT_EQ(a_roVersion.getBuild(), a_ui16Build);
    EXPECT_EQ(a_roVersion.getRevision(), a_ui32Revision);
}

} // namespace

TEST(Version, SerializesBigEndianAndParsesBack)
{
    const CVersion oVersion(1, 2, 0x0304, 0x05060708);
    quint8 aui8Bytes[8] = {};
    // 1 is the success code of both serialize() and parse(); the bytes follow in the order major,
    // minor, build, revision.
    ASSERT_EQ(oVersion.serialize(aui8Bytes, 8), 1u);
    const quint8 aui8Expected[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(std::vector<quint8>(aui8Bytes, aui8Bytes + 8), std::vector<quint8>(aui8Expected, aui8Expected + 8));

    CVersion oParsed;
    EXPECT_EQ(oParsed.parse(aui8Bytes, 8), 1u);
    EXPECT_EQ(oParsed, oVersion);
    EXPECT_EQ(CVersion::getSize(), 8u);
}

TEST(Version, WrongSizeTouchesNeitherBufferNorVersion)
{
    const quint8 aui8Bytes[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    // 255 goes far beyond the 9-byte arrays, so the size check has to come before any access.
    for (quint8 ui8Size : {quint8(0), quint8(7), quint8(9), quint8(255)})
    {
        CVersion oVersion(1, 2, 3, 4);
        EXPECT_EQ(oVersion.parse(aui8Bytes, ui8Size), 2u);
        expectVersion(oVersion, 1, 2, 3, 4);

        quint8 aui8Buffer[9] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(oVersion.serialize(aui8Buffer, ui8Size), 2u);
        for (quint8 ui8Byte : aui8Buffer)
            EXPECT_EQ(ui8Byte, 0xEE);
    }
}

TEST(Version, SetPackedAndCopy)
{
    CVersion oVersion(9, 9, 9, 9);
    // From the top: 0x01 is the major, 0x02 the minor, 0x0003 the build and 0x00000004 the
    // revision.
    oVersion.setPacked(0x0102000300000004ull);
    expectVersion(oVersion, 1, 2, 3, 4);
    // Nearly all bits are set but neighbours differ, so a wrong shift or mask spills visibly into
    // the next part.
    oVersion.setPacked(0xFFFEFFFDFFFFFFFCull);
    expectVersion(oVersion, 0xFF, 0xFE, 0xFFFD, 0xFFFFFFFCu);
    oVersion.setPacked(0);
    expectVersion(oVersion, 0, 0, 0, 0);

    CVersion oCopy;
    EXPECT_TRUE(oCopy.set(CVersion(5, 6, 7, 8)));
    expectVersion(oCopy, 5, 6, 7, 8);
    EXPECT_TRUE(oCopy.copyFrom(CVersion(1, 1, 1, 1)));
    expectVersion(oCopy, 1, 1, 1, 1);
}

TEST(Version, FromStringStoresPartsInRange)
{
    // Empty parts are skipped without using up a position, so "1..2" sets major 1 and minor 2.
    // Parts not given keep their 9, and a fifth one is ignored even if it is too large. A part
    // without leading digits counts as 0, and "12abc" as 12.
    struct TCase
    {
        const char* pcText;
        bool bResult;
        quint8 ui8Major;
        quint8 ui8Minor;
        quint16 ui16Build;
        quint32 ui32Revision;
    };
    // Every case starts from 9.9.9.9.
    const TCase aoCases[] = {
        {"1.2.3.4", true, 1, 2, 3, 4},
        {"1.2", true, 1, 2, 9, 9},
        {"", true, 9, 9, 9, 9},
        {"...", true, 9, 9, 9, 9},
        {"1..2", true, 1, 2, 9, 9},
        {".1.2.", true, 1, 2, 9, 9},
        {"255.255.65535.4294967295", true, 255, 255, 65535, 4294967295u},
        {"1.2.3.4.99999999999", true, 1, 2, 3, 4},
        {" 7.+8.x.12abc", true, 7, 8, 0, 12},
        {"-0.1", true, 0, 1, 9, 9},
        {"256.1.1.1", false, 0, 0, 0, 0},
        {"1.1.65536.1", false, 0, 0, 0, 0},
        {"-1.0.0.0", false, 0, 0, 0, 0},
        {"1.2.3.4294967296", false, 0, 0, 0, 0},
        // A 64-bit conversion would take these for 1 and 0 after wrapping.
        {"1.2.3.4294967297", false, 0, 0, 0, 0},
        {"18446744073709551617.1", false, 0, 0, 0, 0},
        {"1.300", false, 0, 0, 0, 0},
    };
    for (const TCase& roCase : aoCases)
    {
        SCOPED_TRACE(roCase.pcText);
        CVersion oVersion(9, 9, 9, 9);
        EXPECT_EQ(readVersion(oVersion, roCase.pcText), roCase.bResult);
        expectVersion(oVersion, roCase.ui8Major, roCase.ui8Minor, roCase.ui16Build, roCase.ui32Revision);
    }
}

TEST(Version, FromStringSplitsAtEveryDelimiterGiven)
{
    CVersion oVersion;
    char acText[] = "3-4_5";
    // Each character of the second argument is a delimiter of its own; "-_" need not appear as a
    // pair. The array is writable, so no copy is needed, and the revision stays at its default 0.
    EXPECT_TRUE(oVersion.fromString(acText, "-_"));
    expectVersion(oVersion, 3, 4, 5, 0);
}

TEST(Version, ComparesPartByPart)
{
    const CVersion oVersion(1, 2, 3, 4);
    // The first differing part decides: build 3 against 4 gives -1 although revision 4 is above 0.
    EXPECT_EQ(oVersion.compare(CVersion(1, 2, 4, 0)), -1);
    EXPECT_EQ(oVersion.compare(CVersion(1, 1, 65535, 4294967295u)), 1);
    EXPECT_EQ(oVersion.compare(CVersion(1, 2, 3, 4)), 0);
    EXPECT_EQ(CVersion(2, 0, 0, 0).compare(CVersion(1, 255, 65535, 0)), 1);
    // Unsigned: the top revision is the highest, not -1.
    EXPECT_EQ(CVersion(0, 0, 0, 0x80000000u).compare(CVersion(0, 0, 0, 1)), 1);

    EXPECT_TRUE(oVersion < CVersion(1, 2, 4, 0));
    EXPECT_TRUE(oVersion > CVersion(1, 1, 65535, 4294967295u));
    EXPECT_TRUE(oVersion <= CVersion(1, 2, 3, 4));
    EXPECT_TRUE(oVersion >= CVersion(1, 2, 3, 4));
    EXPECT_FALSE(oVersion != CVersion(1, 2, 3, 4));
    EXPECT_TRUE(oVersion != CVersion(1, 2, 3, 5));

    EXPECT_EQ(oVersion.compareMajor(CVersion(0, 9, 9, 9)), 1);
    // Looks at the minor alone, 2 against 9; the larger major of oVersion does not count.
    EXPECT_EQ(oVersion.compareMinor(CVersion(0, 9, 0, 0)), -1);
    EXPECT_EQ(oVersion.compareBuild(CVersion(7, 7, 3, 0)), 0);
    EXPECT_EQ(oVersion.compareRevision(CVersion(0, 0, 0, 5)), -1);
}
