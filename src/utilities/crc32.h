#ifndef QFT_UTILITIES_CRC32_H
#define QFT_UTILITIES_CRC32_H

#include "utilities/crc.h"

#include <streambuf>

namespace NCRC
{

// The reflected CRC-32 of zlib and IEEE 802.3 (polynomial 0x04C11DB7,
// initial value and final XOR 0xFFFFFFFF).
class CCRC32 : public CCRC
{
public:
    CCRC32();
    CCRC32(const CCRC32& a_roOther) = default;
    CCRC32& operator=(const CCRC32& a_roOther) = default;
    ~CCRC32() override = default;

    static CCRC32& instance();

    int buildTable() override;
    quint32 update(const quint8* a_pui8Data, quint32 a_ui32Length, quint32 a_ui32Crc) override;

    quint32 calc(const quint8* a_pui8Data, quint32 a_ui32Length);
    quint32 calcStream(std::streambuf& a_roInput, quint32 a_ui32Initial);

    static quint32 reflect(quint32 a_ui32Value, quint8 a_ui8Bits);
};

} // namespace NCRC

#endif
