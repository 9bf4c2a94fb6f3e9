/*
 * Computes the checksum one byte at a time from a 256-entry table, which is built once, on the
 * first call, and only read after that.
 */
#include "serial/crc16.h"

#include <array>

namespace NSerialStack
{

namespace
{

// Entry n is the CRC of the single byte n, shifted out lowest bit first: entry 0 is 0 and entry 1
// is 0xC0C1.
std::array<quint16, 256> buildTable()
{
    std::array<quint16, 256> aui16Table {};
    for (quint32 ui32Byte = 0; ui32Byte < 256; ++ui32Byte)
    {
        quint16 ui16Crc = static_cast<quint16>(ui32Byte);
        for (int iBit = 0; iBit < 8; ++iBit)
            ui16Crc = (ui16Crc & 1u) ? static_cast<quint16>((ui16Crc >> 1) ^ 0xA001u) : static_cast<quint16>(ui16Crc >> 1);
        aui16Table[ui32Byte] = ui16Crc;
    }
    return aui16Table;
}

} // namespace

quint16 crc16(const quint8* a_pui8Data, quint32 a_ui32Length)
{
    static const std::array<quint16, 256> s_aui16Table = buildTable();
    quint16 ui16Crc = 0;
    // Null data gives 0 whatever the length says.
    if (a_pui8Data == nullptr)
        return ui16Crc;
    // The low byte of the CRC picks the entry and the high byte moves down. Starting from 0,
    // leading zero bytes leave no trace: 00 01 gives 0xC0C1, just as 01 does.
    for (quint32 ui32 = 0; ui32 < a_ui32Length; ++ui32)
        ui16Crc = static_cast<quint16>((ui16Crc >> 8) ^ s_aui16Table[(ui16Crc ^ a_pui8Data[ui32]) & 0xFFu]);
    return ui16Crc;
}

} // namespace NSerialStack
