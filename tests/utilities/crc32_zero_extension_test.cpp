#include "utilities/crc32_zero_extension.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The plain way: the data and its zero tail in one buffer, one calc.
quint32 plainCrc(const std::vector<quint8>& a_roData, quint32 a_ui32Zeros)
{
    std::vector<quint8> oAll(a_roData);
    oAll.resize(a_roData.size() + a_ui32Zeros, 0);
    return NCRC::CCRC32::instance().calc(oAll.data(), static_cast<quint32>(oAll.size()));
}

quint32 extendedCrc(const std::vector<quint8>& a_roData, quint64 a_ui64Zeros)
{
    NCRC::CCRC32& roCrc = NCRC::CCRC32::instance();
    const quint32 ui32Register = roCrc.update(a_roData.data(), static_cast<quint32>(a_roData.size()), 0xFFFFFFFFu);
    return ~NCRC::extendByZeros(roCrc, ui32Register, a_ui64Zeros);
}

} // namespace

TEST(Crc32ZeroExtension, EqualsThePlainComputation)
{
    std::vector<quint8> oData;
    for (int i = 0; i < 1000; ++i)
        oData.push_back(static_cast<quint8>(i * 37 + 11));
    const std::vector<quint8> oEmpty;
    // Small counts cover each low bit alone and together; the large ones a
    // tail of a few MiB, odd and even.
    const quint32 aui32Zeros[] = {0, 1, 2, 3, 4, 7, 8, 255, 256, 4095, 65537, 3u * 1048576u + 12345u, 4u * 1048576u};
    for (quint32 ui32Zeros : aui32Zeros)
    {
        EXPECT_EQ(extendedCrc(oData, ui32Zeros), plainCrc(oData, ui32Zeros)) << ui32Zeros;
        EXPECT_EQ(extendedCrc(oEmpty, ui32Zeros), plainCrc(oEmpty, ui32Zeros)) << ui32Zeros;
    }
}

TEST(Crc32ZeroExtension, KnownValuesOfZeroRuns)
{
    // Independent reference values (zlib's crc32 over zero bytes).
    const std::vector<quint8> oEmpty;
    EXPECT_EQ(extendedCrc(oEmpty, 0), 0x00000000u);
    EXPECT_EQ(extendedCrc(oEmpty, 1), 0xD202EF8Du);
    EXPECT_EQ(extendedCrc(oEmpty, 4), 0x2144DF1Cu);
}

TEST(Crc32ZeroExtension, CountsBeyond32Bits)
{
    // 2^32 + n zeros is 2^32 zeros followed by n: both ways must agree.
    NCRC::CCRC32& roCrc = NCRC::CCRC32::instance();
    const quint64 ui64Big = quint64(1) << 32;
    const quint32 ui32Start = 0x12345678u;
    const quint32 ui32Direct = NCRC::extendByZeros(roCrc, ui32Start, ui64Big + 5);
    const quint32 ui32Stepped = NCRC::extendByZeros(roCrc, NCRC::extendByZeros(roCrc, ui32Start, ui64Big), 5);
    EXPECT_EQ(ui32Direct, ui32Stepped);
}
