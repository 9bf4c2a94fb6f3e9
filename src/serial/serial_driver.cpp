/*
 * Turns one-bit rate codes into baud figures and picks the fastest from a mask, without any state.
 */
#include "serial/serial_driver.h"

namespace NSerialStack
{

quint32 baudOfCode(quint32 a_ui32Code)
{
    switch (a_ui32Code)
    {
    case E_BAUDRATE_9600: return 9600;
    case E_BAUDRATE_19200: return 19200;
    case E_BAUDRATE_38400: return 38400;
    case E_BAUDRATE_57600: return 57600;
    case E_BAUDRATE_115200: return 115200;
    case E_BAUDRATE_230400: return 230400;
    case E_BAUDRATE_460800: return 460800;
    // A code with two bits, such as 0x03, ends here.
    default: return 0;
    }
}

quint8 highestRateBit(quint8 a_ui8Mask)
{
    // Mask 0x15 fails at 0x40 and 0x20 and gives 0x10.
    for (quint8 ui8Bit = E_BAUDRATE_460800; ui8Bit != 0; ui8Bit = static_cast<quint8>(ui8Bit >> 1))
    {
        if ((a_ui8Mask & ui8Bit) != 0)
            return ui8Bit;
    }
    return 0;
}

} // namespace NSerialStack
