#ifndef QFT_PLATFORM_SERIAL_PORT_RATE_H
#define QFT_PLATFORM_SERIAL_PORT_RATE_H

#include <cstdint>

// Line rates of any value, through the kernel's termios2 interface. Kept
// apart because its headers clash with <termios.h>.
namespace NPlatform
{
namespace NSerialPortRate
{

bool setRate(int a_iHandle, std::uint32_t a_ui32Baud);
std::uint32_t outputRate(int a_iHandle);

} // namespace NSerialPortRate
} // namespace NPlatform

#endif
