/*
 * Builds flash images in memory for the simulator's tests and reads a header back from one. The
 * payload is filled first, because its CRC-32 goes into the header that is then written in front
 * of it.
 */
#ifndef QFT_TESTS_DFUSIM_TESTS_TEST_IMAGE_H
#define QFT_TESTS_DFUSIM_TESTS_TEST_IMAGE_H

#include "firmware/header.h"
#include "firmware/magic_numbers.h"
#include "utilities/crc32.h"

#include <cstdint>
#include <vector>

namespace NDfuSimTest
{

// A flash file: its 48-byte header, then a_ui32PayloadSize bytes that the
// header's CRC-32 covers.
inline std::vector<std::uint8_t> makeImage(std::uint32_t a_ui32FlashStart, std::uint32_t a_ui32PayloadSize,
                                           std::uint32_t a_ui32Seed = 1, std::uint32_t a_ui32Magic = NFirmware::MAGIC_QXFW)
{
    std::vector<std::uint8_t> oImage(48 + a_ui32PayloadSize);
    std::uint32_t ui32State = a_ui32Seed;
    for (std::size_t uiIndex = 48; uiIndex < oImage.size(); ++uiIndex)
    {
        // A linear congruential step modulo 2^32, so equal seeds give equal payloads. Seed 1 leads
        // to 1103527590, whose bits 16 to 23 make the first byte 0xC6.
        ui32State = ui32State * 1103515245u + 12345u;
        oImage[uiIndex] = static_cast<std::uint8_t>(ui32State >> 16);
    }
    const quint32 ui32Crc = NCRC::CCRC32::instance().calc(oImage.data() + 48, a_ui32PayloadSize);
    NFirmware::CHeader oHeader(a_ui32Magic, a_ui32FlashStart, a_ui32FlashStart + 48, 48, a_ui32PayloadSize, ui32Crc);
    oHeader.serialize(oImage.data(), 48);
    return oImage;
}

inline NFirmware::CHeader headerOf(const std::vector<std::uint8_t>& a_roImage)
{
    NFirmware::CHeader oHeader;
    oHeader.parse(a_roImage.data(), 48);
    return oHeader;
}

} // namespace NDfuSimTest

#endif
