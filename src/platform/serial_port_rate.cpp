#include "platform/serial_port_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace NPlatform
{
namespace NSerialPortRate
{

bool setRate(int a_iHandle, std::uint32_t a_ui32Baud)
{
    termios2 oSettings {};
    if (::ioctl(a_iHandle, TCGETS2, &oSettings) != 0)
        return false;
    // BOTHER takes the rate as a number in both directions.
    oSettings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    oSettings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    oSettings.c_ispeed = a_ui32Baud;
    oSettings.c_ospeed = a_ui32Baud;
    if (::ioctl(a_iHandle, TCSETS2, &oSettings) != 0)
        return false;
    // A driver may round to what its clock can make, or silently keep the
    // old rate: accept what a UART tolerates (3 %), nothing else.
    termios2 oCheck {};
    if (::ioctl(a_iHandle, TCGETS2, &oCheck) != 0)
        return false;
    const std::uint64_t ui64Kept = oCheck.c_ospeed;
    const std::uint64_t ui64Wanted = a_ui32Baud;
    const std::uint64_t ui64Diff = ui64Kept > ui64Wanted ? ui64Kept - ui64Wanted : ui64Wanted - ui64Kept;
    return ui64Diff * 100u <= ui64Wanted * 3u;
}

std::uint32_t outputRate(int a_iHandle)
{
    termios2 oSettings {};
    if (::ioctl(a_iHandle, TCGETS2, &oSettings) != 0)
        return 0;
    return oSettings.c_ospeed;
}

} // namespace NSerialPortRate
} // namespace NPlatform
