/*
 * Opens a terminal device, shuts other users out, sets raw 9600 baud and then moves bytes through
 * a non-blocking descriptor. m_iHandle doubles as the open state: open() stores it only once the
 * exclusive hold and the line settings are in place, and the calls that touch the device check it
 * first. Recorded failures leave their reason in m_eLastError, which only a successful open() sets
 * back to none. A hang-up noticed by any of the transfer calls or by isHungUp() is latched in
 * m_bHungUp until close().
 */
#include "platform/serial_port.h"

#include "platform/clock.h"
#include "platform/serial_port_rate.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace NPlatform
{

namespace
{

// Sorts the errno of a failed ::open into the errors callers can act on. EBUSY is what a terminal
// in TIOCEXCL mode answers to an opener without root's rights.
CSerialPort::EError openError(int a_iErrno)
{
    switch (a_iErrno)
    {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return CSerialPort::E_ERROR_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return CSerialPort::E_ERROR_PERMISSION;
    case EBUSY:
    case EWOULDBLOCK:
        return CSerialPort::E_ERROR_BUSY;
    default:
        return CSerialPort::E_ERROR_IO;
    }
}

// Alters the settings the device already has instead of building new ones, so whatever is not
// touched here keeps its value.
bool configureRaw(int a_iHandle)
{
    termios oSettings {};
    if (::tcgetattr(a_iHandle, &oSettings) != 0)
        return false;
    // No received byte may be changed or swallowed: with ICRNL left on, 0x0D would arrive as 0x0A,
    // and with IXON on, 0x11 and 0x13 would be eaten as flow control.
    oSettings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL
                                                | IXON | IXOFF | IXANY | INPCK);
    oSettings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    oSettings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    oSettings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL makes the driver ignore the carrier line, so a device that never raises it can still
    // be used; CREAD turns the receiver on.
    oSettings.c_cflag |= CS8 | CREAD | CLOCAL;
    // read() returns at once with whatever is there.
    oSettings.c_cc[VMIN] = 0;
    // With both at 0 an empty queue may read as 0 bytes instead of EAGAIN; CSerialPort::read()
    // takes either as nothing waiting.
    oSettings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&oSettings, B9600) != 0 || ::cfsetospeed(&oSettings, B9600) != 0)
        return false;
    return ::tcsetattr(a_iHandle, TCSANOW, &oSettings) == 0;
}

} // namespace

CSerialPort::~CSerialPort()
{
    close();
}

// Looks at the first character only: "ttyUSB0" gives "/dev/ttyUSB0", while "/dev/ttyS0" is
// returned as it is. Whether the device exists is left to open().
std::string CSerialPort::devicePath(const char* a_pcName)
{
    if (a_pcName == nullptr || *a_pcName == '\0')
        return std::string();
    if (*a_pcName == '/')
        return std::string(a_pcName);
    return std::string("/dev/") + a_pcName;
}

bool CSerialPort::open(const char* a_pcName)
{
    // The port held so far is let go before the new name is even looked at, so a failed open()
    // leaves the object closed.
    close();
    const std::string sPath = devicePath(a_pcName);
    if (sPath.empty())
        return fail(E_ERROR_NO_NAME);

    // Non-blocking from the start: a modem port must not wait for carrier.
    const int iHandle = ::open(sPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (iHandle < 0)
        return fail(openError(errno));

    // The first check that fails sets eError and skips the rest. The device type comes first, so
    // that no lock file is made for something that is not a port. A missing lock directory is not
    // an error: the hold then rests on flock and TIOCEXCL alone.
    EError eError = E_ERROR_NONE;
    struct stat oStat {};
    if (::fstat(iHandle, &oStat) != 0 || !S_ISCHR(oStat.st_mode) || ::isatty(iHandle) == 0)
        eError = E_ERROR_NOT_A_PORT;
    // A port held by a QSerialPort: its lock file is taken.
    else if (m_oLockFile.acquire(sPath) == CPortLockFile::E_RESULT_BUSY)
        eError = E_ERROR_BUSY;
    // The lock keeps out other holders even where TIOCEXCL does not (root);
    // TIOCEXCL keeps out openers that do not lock.
    else if (::flock(iHandle, LOCK_EX | LOCK_NB) != 0)
        eError = errno == EWOULDBLOCK ? E_ERROR_BUSY : E_ERROR_IO;
    else if (::ioctl(iHandle, TIOCEXCL) != 0 || !configureRaw(iHandle))
        eError = E_ERROR_CONFIGURE;
    // m_iHandle is still -1 here, so close() would do nothing; the descriptor and the lock file
    // have to be given back by hand.
    if (eError != E_ERROR_NONE)
    {
        ::close(iHandle);
        m_oLockFile.release();
        return fail(eError);
    }

    // Ports without modem lines (pseudo-terminals) refuse this: harmless.
    int iLines = TIOCM_DTR | TIOCM_RTS;
    (void)::ioctl(iHandle, TIOCMBIS, &iLines);
    // Input that came while nobody held the port is not ours. Output is
    // left alone: what the last holder wrote may not have left the line yet
    // (a pseudo-terminal keeps it until the other side reads), such as the
    // disconnect that ended the link before this one.
    ::tcflush(iHandle, TCIFLUSH);

    m_iHandle = iHandle;
    m_bHungUp = false;
    m_eLastError = E_ERROR_NONE;
    return true;
}

// The order matters: exclusive mode belongs to the terminal, so it is ended while the descriptor
// is still valid, and the lock file goes last, so that whoever gets it next finds the device
// already closed here. m_eLastError is kept, so the reason for a failure can still be read
// afterwards.
void CSerialPort::close()
{
    if (m_iHandle < 0)
        return;
    (void)::ioctl(m_iHandle, TIOCNXCL);
    ::close(m_iHandle); // also drops the lock
    m_iHandle = -1;
    m_oLockFile.release();
    m_bHungUp = false;
}

bool CSerialPort::setBaudRate(std::uint32_t a_ui32Baud)
{
    if (m_iHandle < 0)
        return fail(E_ERROR_NOT_OPEN);
    if (a_ui32Baud < MIN_BAUD_RATE || a_ui32Baud > MAX_BAUD_RATE)
        return fail(E_ERROR_BAD_RATE);
    // setRate() reads the rate back and allows 3 %: for 115200 a kept rate of 112000 passes (3200
    // off, limit 3456), 111000 does not (4200 off). As that check follows the change, false does
    // not prove that the old rate is still set.
    if (!NSerialPortRate::setRate(m_iHandle, a_ui32Baud))
        return fail(E_ERROR_BAD_RATE);
    return true;
}

std::uint32_t CSerialPort::baudRate() const
{
    return m_iHandle < 0 ? 0u : NSerialPortRate::outputRate(m_iHandle);
}

// A failed query looks like an empty queue and leaves lastError() as it was.
std::uint32_t CSerialPort::bytesWaiting() const
{
    int iCount = 0;
    if (m_iHandle < 0 || ::ioctl(m_iHandle, FIONREAD, &iCount) != 0 || iCount < 0)
        return 0;
    return static_cast<std::uint32_t>(iCount);
}

std::uint32_t CSerialPort::read(std::uint8_t* a_pui8Buffer, std::uint32_t a_ui32Count)
{
    if (m_iHandle < 0)
    {
        fail(E_ERROR_NOT_OPEN);
        return 0;
    }
    if (a_pui8Buffer == nullptr || a_ui32Count == 0)
        return 0;
    for (;;)
    {
        const ssize_t iRead = ::read(m_iHandle, a_pui8Buffer, a_ui32Count > INT_MAX ? INT_MAX : a_ui32Count);
        // 0 bytes may mean an empty queue or a terminal that hung up; isHungUp() tells the two
        // apart.
        if (iRead >= 0)
            return static_cast<std::uint32_t>(iRead);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            noteIoFailure(errno);
        return 0;
    }
}

// Sends in as many pieces as the queue accepts. With 100 bytes and room for 60, the first pass
// writes 60, the next finds the queue full and waits in poll(), and the rest goes out from offset
// 60. The time limit covers the whole call and is checked only when the queue is full, so a
// time-out of 0 still writes what fits at once.
std::uint32_t CSerialPort::write(const std::uint8_t* a_pui8Data, std::uint32_t a_ui32Count, std::uint32_t a_ui32TimeoutMs)
{
    if (m_iHandle < 0)
    {
        fail(E_ERROR_NOT_OPEN);
        return 0;
    }
    if (a_pui8Data == nullptr)
        return 0;
    const std::uint64_t ui64Deadline = tickMs() + a_ui32TimeoutMs;
    std::uint32_t ui32Written = 0;
    while (ui32Written < a_ui32Count)
    {
        const ssize_t iWritten = ::write(m_iHandle, a_pui8Data + ui32Written, a_ui32Count - ui32Written);
        if (iWritten > 0)
        {
            ui32Written += static_cast<std::uint32_t>(iWritten);
            continue;
        }
        if (iWritten < 0 && errno == EINTR)
            continue;
        if (iWritten < 0 && errno != EAGAIN)
        {
            noteIoFailure(errno);
            break;
        }
        // Output queue full: wait until it takes more, or give up.
        const std::uint64_t ui64Now = tickMs();
        if (ui64Now >= ui64Deadline)
        {
            // A time-out is reported as E_ERROR_IO but does not mark the port as hung up; the
            // caller may try again with the remaining bytes.
            m_eLastError = E_ERROR_IO;
            break;
        }
        pollfd oPoll {m_iHandle, POLLOUT, 0};
        const std::uint64_t ui64Left = ui64Deadline - ui64Now;
        // After EINTR revents is still 0, so the loop simply tries the write again with the time
        // that is left.
        if (::poll(&oPoll, 1, ui64Left > INT_MAX ? INT_MAX : static_cast<int>(ui64Left)) < 0 && errno != EINTR)
        {
            noteIoFailure(errno);
            break;
        }
        if ((oPoll.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
        {
            m_bHungUp = true;
            m_eLastError = E_ERROR_HUNG_UP;
            break;
        }
    }
    return ui32Written;
}

// Unlike write() this has no time limit: it blocks for as long as the output cannot leave.
bool CSerialPort::drain()
{
    if (m_iHandle < 0)
        return fail(E_ERROR_NOT_OPEN);
    while (::tcdrain(m_iHandle) != 0)
    {
        if (errno != EINTR)
        {
            noteIoFailure(errno);
            return false;
        }
    }
    return true;
}

bool CSerialPort::isHungUp()
{
    // A closed port answers false, since close() clears the flag; a latched hang-up is answered
    // without asking the device again.
    if (m_iHandle < 0 || m_bHungUp)
        return m_bHungUp;
    pollfd oPoll {m_iHandle, POLLIN, 0};
    // poll() reports these three conditions whether asked for or not; waiting input alone does not
    // count as a hang-up.
    if (::poll(&oPoll, 1, 0) > 0 && (oPoll.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
    {
        m_bHungUp = true;
        m_eLastError = E_ERROR_HUNG_UP;
    }
    return m_bHungUp;
}

// Returns false so that a caller can record the reason and leave in one statement.
bool CSerialPort::fail(EError a_eError)
{
    m_eLastError = a_eError;
    return false;
}

void CSerialPort::noteIoFailure(int a_iErrno)
{
    // EIO is how a tty reports that its other side is gone.
    if (a_iErrno == EIO || a_iErrno == ENXIO || a_iErrno == ENODEV)
    {
        m_bHungUp = true;
        m_eLastError = E_ERROR_HUNG_UP;
    }
    else
    {
        m_eLastError = E_ERROR_IO;
    }
}

} // namespace NPlatform
