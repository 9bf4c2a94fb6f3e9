/*
 * Checks the CRC-32 class against reference values and its entry points against each other. update
 * takes and returns the raw register, while calc returns the finished value, so the tests start
 * update at 0xFFFFFFFF and invert its result to compare the two. The last test covers the lookup
 * table, which a copied or assigned object has to build again before it gives correct values.
 */
#include "utilities/crc32.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

// The pointer leads into the string's own buffer and is valid only while that string lives
// unchanged.
const quint8* bytes(const std::string& a_rsText)
{
    return reinterpret_cast<const quint8*>(a_rsText.data());
}

} // namespace

// Reference values computed independently (zlib's crc32).
TEST(Crc32, MatchesKnownValues)
{
    struct TCase
    {
        std::string sInput;
        quint32 ui32Crc;
    };
    const TCase aoCases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(1, '\0'), 0xD202EF8Du},
    };
    NCRC::CCRC32& roCrc = NCRC::CCRC32::instance();
    for (const TCase& roCase : aoCases)
        EXPECT_EQ(roCrc.calc(bytes(roCase.sInput), static_cast<quint32>(roCase.sInput.size())), roCase.ui32Crc)
            << roCase.sInput;
}

TEST(Crc32, UpdateInPiecesEqualsOneCall)
{
    NCRC::CCRC32 oCrc;
    const std::string sData = "123456789";
    const quint32 ui32Whole = oCrc.update(bytes(sData), 9, 0xFFFFFFFFu);
    quint32 ui32Pieces = oCrc.update(bytes(sData), 4, 0xFFFFFFFFu);
    // The register of the first 4 bytes is passed on without inversion; inverting between the
    // pieces would break the chain.
    ui32Pieces = oCrc.update(bytes(sData) + 4, 5, ui32Pieces);
    EXPECT_EQ(ui32Whole, ui32Pieces);
    EXPECT_EQ(~ui32Whole, 0xCBF43926u);
    // With no bytes to process the register comes back unchanged.
    EXPECT_EQ(oCrc.update(bytes(sData), 0, 0x12345678u), 0x12345678u);
}

TEST(Crc32, CalcStreamOverRemainingInput)
{
    NCRC::CCRC32& roCrc = NCRC::CCRC32::instance();
    std::stringbuf oStream("xx123456789");
    // Skips "xx", so only the nine digits remain to be read.
    oStream.pubseekoff(2, std::ios_base::beg, std::ios_base::in);
    EXPECT_EQ(roCrc.calcStream(oStream, 0xFFFFFFFFu), 0xCBF43926u);

    std::stringbuf oEmpty("");
    // No byte changes the register, so inverting 0xFFFFFFFF gives 0.
    EXPECT_EQ(roCrc.calcStream(oEmpty, 0xFFFFFFFFu), 0u);
    std::stringbuf oEmpty2("");
    EXPECT_EQ(roCrc.calcStream(oEmpty2, 0u), 0u);

    // A stream longer than one internal chunk.
    std::string sLarge(10000, '\0');
    for (size_t i = 0; i < sLarge.size(); ++i)
        sLarge[i] = static_cast<char>(i * 7);
    std::stringbuf oLarge(sLarge);
    EXPECT_EQ(roCrc.calcStream(oLarge, 0xFFFFFFFFu), roCrc.calc(bytes(sLarge), 10000));
    std::stringbuf oLarge0(sLarge);
    // Started at 0, calcStream returns the same value as the raw register, without the inversion
    // seen for 0xFFFFFFFF.
    EXPECT_EQ(roCrc.calcStream(oLarge0, 0u), roCrc.update(bytes(sLarge), 10000, 0u));
}

TEST(Crc32, Reflect)
{
    EXPECT_EQ(NCRC::CCRC32::reflect(1, 8), 0x80u);
    // Bit 8 lies outside the 8 reflected bits and is ignored.
    EXPECT_EQ(NCRC::CCRC32::reflect(0x1FF, 8), 0xFFu);
    EXPECT_EQ(NCRC::CCRC32::reflect(0xFFFFFFFFu, 0), 0u);
    EXPECT_EQ(NCRC::CCRC32::reflect(0x04C11DB7u, 32), 0xEDB88320u);
    // Bit 0 would move to bit 39, which a 32-bit result cannot hold.
    EXPECT_EQ(NCRC::CCRC32::reflect(1, 40), 0u);
}

TEST(Crc32, TableStateOfConstructedAndCopiedObjects)
{
    NCRC::CCRC32 oBuilt;
    EXPECT_TRUE(oBuilt.isTableBuilt());

    NCRC::CCRC32 oCopy(oBuilt);
    EXPECT_FALSE(oCopy.isTableBuilt());
    const std::string sData = "123456789";
    // The zeroed table of a copy gives a defined, wrong value until rebuilt.
    EXPECT_NE(oCopy.calc(bytes(sData), 9), 0xCBF43926u);
    EXPECT_EQ(oCopy.buildTable(), 0);
    EXPECT_TRUE(oCopy.isTableBuilt());
    EXPECT_EQ(oCopy.calc(bytes(sData), 9), 0xCBF43926u);

    NCRC::CCRC32 oAssigned;
    // oAssigned had a table from its own constructor; the assignment discards that state too.
    oAssigned = oBuilt;
    EXPECT_FALSE(oAssigned.isTableBuilt());

    EXPECT_EQ(&NCRC::CCRC32::instance(), &NCRC::CCRC32::instance());
    EXPECT_TRUE(NCRC::CCRC32::instance().isTableBuilt());
}
