/*
 * Computes a reflected CRC-32 a byte at a time from a table that the constructor fills; update()
 * advances the raw register, and the calc functions add the start value and final XOR.
 */
#include "utilities/crc32.h"

namespace NCRC
{

namespace
{
const quint32 CRC32_POLYNOMIAL = 0x04C11DB7u;
}

CCRC32::CCRC32()
{
    // Inside a constructor this runs CCRC32's own version, even for a derived class.
    buildTable();
}

CCRC32& CCRC32::instance()
{
    static CCRC32 s_oInstance;
    return s_oInstance;
}

int CCRC32::buildTable()
{
    for (quint32 ui32Index = 0; ui32Index < 256; ++ui32Index)
    {
        // Index 0x80 reflects to 1, becomes 0x80000000 after seven shifts and the polynomial on
        // the eighth, which reflects to 0xEDB88320.
        quint32 ui32Value = reflect(ui32Index, 8) << 24;
        for (int iBit = 0; iBit < 8; ++iBit)
            ui32Value = (ui32Value & 0x80000000u) ? (ui32Value << 1) ^ CRC32_POLYNOMIAL : (ui32Value << 1);
        m_aui32Table[ui32Index] = reflect(ui32Value, 32);
    }
    m_bTableBuilt = true;
    return 0;
}

quint32 CCRC32::update(const quint8* a_pui8Data, quint32 a_ui32Length, quint32 a_ui32Crc)
{
    for (quint32 ui32Index = 0; ui32Index < a_ui32Length; ++ui32Index)
        a_ui32Crc = (a_ui32Crc >> 8) ^ m_aui32Table[(a_ui32Crc ^ a_pui8Data[ui32Index]) & 0xFFu];
    return a_ui32Crc;
}

quint32 CCRC32::calc(const quint8* a_pui8Data, quint32 a_ui32Length)
{
    // Zero length gives 0.
    return ~update(a_pui8Data, a_ui32Length, 0xFFFFFFFFu);
}

quint32 CCRC32::calcStream(std::streambuf& a_roInput, quint32 a_ui32Initial)
{
    quint32 ui32Crc = a_ui32Initial;
    quint8 aui8Chunk[4096];
    for (;;)
    {
        const std::streamsize iRead = a_roInput.sgetn(reinterpret_cast<char*>(aui8Chunk), sizeof(aui8Chunk));
        if (iRead <= 0)
            break;
        ui32Crc = update(aui8Chunk, static_cast<quint32>(iRead), ui32Crc);
    }
    // Equals calc() for an initial value of 0xFFFFFFFF; an initial 0 leaves the register
    // uninverted.
    return ui32Crc ^ a_ui32Initial;
}

// Mirrors the lowest a_ui8Bits bits and drops the higher ones: 0x06 over 8 bits gives 0x60.
quint32 CCRC32::reflect(quint32 a_ui32Value, quint8 a_ui8Bits)
{
    quint32 ui32Result = 0;
    for (quint32 ui32Bit = 0; ui32Bit < a_ui8Bits && ui32Bit < 32; ++ui32Bit)
    {
        // Wider than 32 bits, mirrored positions past bit 31 fall away.
        const quint32 ui32Target = a_ui8Bits - 1u - ui32Bit;
        if ((a_ui32Value & (1u << ui32Bit)) && ui32Target < 32)
            ui32Result |= 1u << ui32Target;
    }
    return ui32Result;
}

} // namespace NCRC
