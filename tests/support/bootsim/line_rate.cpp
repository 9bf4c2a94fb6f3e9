#include "bootsim/line_rate.h"

// termios2 lives in the kernel headers, which clash with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace NBootSim
{

bool setLineRate(int a_iMaster, std::uint32_t a_ui32Baud)
{
    termios2 oSettings {};
    if (::ioctl(a_iMaster, TCGETS2, &oSettings) != 0)
        return false;
    oSettings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    oSettings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    oSettings.c_ispeed = a_ui32Baud;
    oSettings.c_ospeed = a_ui32Baud;
    return ::ioctl(a_iMaster, TCSETS2, &oSettings) == 0;
}

} // namespace NBootSim
