#ifndef QFT_UTILITIES_CRC32_ZERO_EXTENSION_H
#define QFT_UTILITIES_CRC32_ZERO_EXTENSION_H

#include "utilities/crc32.h"

#include <QtGlobal>

namespace NCRC
{

// The running CRC-32 register, as CCRC32::update keeps it (not inverted),
// after a_ui64Count further zero bytes. Equal to feeding that many zero bytes
// to update, but nothing is allocated or read: the cost grows with the number
// of bits of the count, not with the count (at most 64 steps of a 32 x 32 bit
// matrix). Thread-safe as far as a_roCrc's update is.
quint32 extendByZeros(CCRC32& a_roCrc, quint32 a_ui32Register, quint64 a_ui64Count);

} // namespace NCRC

#endif
