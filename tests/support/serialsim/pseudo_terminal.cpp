/*
 * Plays the device end of a serial line over a pty, either one it opens itself or one handed in.
 * Both constructors finish by opening a slave descriptor and switching the line to raw; a failure
 * to get the master or its name leaves the master at -1, which isValid() reports. write() and
 * read() then carry the bytes until hangUp() sets both descriptors back to -1.
 */
#include "serialsim/pseudo_terminal.h"

// termios2 (rates as numbers) lives in the kernel headers, which clash with
// <termios.h>; this file uses only the former.
#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace NSerialSim
{

CPseudoTerminal::CPseudoTerminal()
{
    const int iMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (iMaster < 0)
        return;
    char acName[128] = {};
    if (::grantpt(iMaster) != 0 || ::unlockpt(iMaster) != 0 || ::ptsname_r(iMaster, acName, sizeof acName) != 0)
    {
        ::close(iMaster);
        return;
    }
    m_iHeldSlave = ::open(acName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    m_iMaster = iMaster;
    m_sSlavePath = acName;
    makeRaw();
}

CPseudoTerminal::CPseudoTerminal(int a_iGivenMaster)
    : m_bOwnsMaster(false)
{
    char acName[128] = {};
    if (a_iGivenMaster < 0 || ::ptsname_r(a_iGivenMaster, acName, sizeof acName) != 0)
        return;
    // The held slave is the pty's own node, not the owner's alias for it.
    m_iHeldSlave = ::open(acName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    m_iMaster = a_iGivenMaster;
    m_sSlavePath = acName;
    makeRaw();
}

void CPseudoTerminal::makeRaw()
{
    // The master's line settings are the slave's: make the line raw.
    termios2 oSettings {};
    if (::ioctl(m_iMaster, TCGETS2, &oSettings) == 0)
    {
        // With these flags on, binary frames could be altered: ISTRIP would turn 0xA7 into 0x27,
        // ICRNL 0x0D into 0x0A, and IXON would swallow 0x11 and 0x13.
        oSettings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        oSettings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        oSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        oSettings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
        oSettings.c_cflag |= CS8;
        ::ioctl(m_iMaster, TCSETS2, &oSettings);
    }
}

CPseudoTerminal::~CPseudoTerminal()
{
    hangUp();
}

std::uint32_t CPseudoTerminal::baudRate() const
{
    termios2 oSettings {};
    if (m_iMaster < 0 || ::ioctl(m_iMaster, TCGETS2, &oSettings) != 0)
        return 0;
    return oSettings.c_ospeed;
}

// One call may take only part of the bytes, so the loop goes on from uDone; an interrupted call or
// a full queue is tried again at once. On false, a first part may already have gone out.
bool CPseudoTerminal::write(const std::uint8_t* a_pui8Data, std::size_t a_uCount)
{
    std::size_t uDone = 0;
    while (uDone < a_uCount)
    {
        if (m_iMaster < 0)
            return false;
        const ssize_t iWritten = ::write(m_iMaster, a_pui8Data + uDone, a_uCount - uDone);
        if (iWritten > 0)
            uDone += static_cast<std::size_t>(iWritten);
        else if (iWritten < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
    return true;
}

std::vector<std::uint8_t> CPseudoTerminal::read(std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs)
{
    using namespace std::chrono;
    std::vector<std::uint8_t> oData;
    const auto oDeadline = steady_clock::now() + milliseconds(a_ui32TimeoutMs);
    while (m_iMaster >= 0 && oData.size() < a_uCount)
    {
        // The timeout covers the whole call, not each wait, so every pass works out what is left.
        // Less than a millisecond counts as none, hence a timeout of 0 returns nothing even if
        // bytes are waiting.
        const auto iLeft = duration_cast<milliseconds>(oDeadline - steady_clock::now()).count();
        if (iLeft <= 0)
            break;
        pollfd oPoll {m_iMaster, POLLIN, 0};
        const int iReady = ::poll(&oPoll, 1, static_cast<int>(iLeft));
        if (iReady <= 0 || (oPoll.revents & POLLIN) == 0)
        {
            if (iReady < 0 && errno == EINTR)
                continue;
            break;
        }
        std::uint8_t aui8Buffer[512];
        // Asks for no more than is still missing, so surplus bytes stay queued for the next
        // read().
        const std::size_t uWant = a_uCount - oData.size() < sizeof aui8Buffer ? a_uCount - oData.size() : sizeof aui8Buffer;
        const ssize_t iRead = ::read(m_iMaster, aui8Buffer, uWant);
        if (iRead <= 0)
            break;
        oData.insert(oData.end(), aui8Buffer, aui8Buffer + iRead);
    }
    return oData;
}

void CPseudoTerminal::hangUp()
{
    if (m_iHeldSlave >= 0)
        ::close(m_iHeldSlave);
    if (m_iMaster >= 0 && m_bOwnsMaster)
        ::close(m_iMaster);
    // Makes a second call, such as the destructor's, do nothing.
    m_iHeldSlave = -1;
    m_iMaster = -1;
}

} // namespace NSerialSim
