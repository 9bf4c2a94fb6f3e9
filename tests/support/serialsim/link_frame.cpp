/*
 * Builds and checks the 16-byte frames of the simulated link. Byte 0 is the start byte, byte 1 the
 * header, bytes 2 to 13 the payload, and bytes 14 and 15 hold the CRC over bytes 1 to 13, high
 * byte first. Commands and acknowledgements go through makeFrame(), so they share this layout.
 */
#include "serialsim/link_frame.h"

#include <cstring>

namespace NSerialSim
{

// Works on the low bit first from a start value of 0, so no bytes give 0 and the single byte 0x01
// gives 0xC0C1.
std::uint16_t linkCrc(const std::uint8_t* a_pui8Data, std::size_t a_uCount)
{
    std::uint16_t ui16Crc = 0;
    for (std::size_t u = 0; u < a_uCount; ++u)
    {
        ui16Crc ^= a_pui8Data[u];
        for (int iBit = 0; iBit < 8; ++iBit)
            ui16Crc = (ui16Crc & 1u) != 0 ? static_cast<std::uint16_t>((ui16Crc >> 1) ^ 0xA001u)
                                          : static_cast<std::uint16_t>(ui16Crc >> 1);
    }
    return ui16Crc;
}

TFrame makeFrame(std::uint8_t a_ui8Header, const std::uint8_t* a_pui8Payload12)
{
    TFrame oFrame {};
    oFrame[0] = START_BYTE;
    oFrame[1] = a_ui8Header;
    if (a_pui8Payload12 != nullptr)
        std::memcpy(&oFrame[2], a_pui8Payload12, 12);
    const std::uint16_t ui16Crc = linkCrc(&oFrame[1], 13);
    oFrame[14] = static_cast<std::uint8_t>(ui16Crc >> 8);
    oFrame[15] = static_cast<std::uint8_t>(ui16Crc);
    return oFrame;
}

// The further bytes land from frame byte 4 on; after ten of them the rest are dropped.
TFrame makeCommand(std::uint8_t a_ui8Command, std::initializer_list<std::uint8_t> a_oFromByte2)
{
    std::uint8_t aui8Payload[12] = {a_ui8Command, 1};
    std::size_t u = 2;
    for (std::uint8_t ui8Byte : a_oFromByte2)
    {
        if (u < sizeof aui8Payload)
            aui8Payload[u++] = ui8Byte;
    }
    return makeFrame(CLASS_CMD | ACK_NARQ, aui8Payload);
}

// Only the low four bits of the number fit: 0x13 gives header 0xE3.
TFrame makeAcknowledgement(std::uint8_t a_ui8Number)
{
    const std::uint8_t aui8Zero[12] = {};
    return makeFrame(static_cast<std::uint8_t>(CLASS_CMD | ACK_ACK | (a_ui8Number & 0x0F)), aui8Zero);
}

bool frameCrcOk(const TFrame& a_roFrame)
{
    const std::uint16_t ui16Crc = linkCrc(&a_roFrame[1], 13);
    return a_roFrame[14] == (ui16Crc >> 8) && a_roFrame[15] == (ui16Crc & 0xFF);
}

std::uint32_t baudOfRateBit(std::uint8_t a_ui8Bit)
{
    switch (a_ui8Bit)
    {
    case 0x01: return 9600;
    case 0x02: return 19200;
    case 0x04: return 38400;
    case 0x08: return 57600;
    case 0x10: return 115200;
    case 0x20: return 230400;
    case 0x40: return 460800;
    default: return 0;
    }
}

// Bit 7 is not looked at: 0x13 gives 0x10, while 0x80 gives 0.
std::uint8_t highestRateBit(std::uint8_t a_ui8Mask)
{
    for (int iBit = 6; iBit >= 0; --iBit)
    {
        if ((a_ui8Mask & (1u << iBit)) != 0)
            return static_cast<std::uint8_t>(1u << iBit);
    }
    return 0;
}

} // namespace NSerialSim
