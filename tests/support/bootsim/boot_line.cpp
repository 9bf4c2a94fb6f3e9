/*
 * Moves bytes over the master side of a pseudo terminal and keeps a timed record of both
 * directions. Incoming bytes pass through readChunk(), outgoing ones through write() or
 * writeSome(), and these hand them to note(), which appends them under the mutex. The record is
 * copied out under the same mutex. Polling, reading and writing happen without it, so another
 * thread can look at the record while the boot program waits for input.
 */
#include "bootsim/boot_line.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "serialsim/pseudo_terminal.h"

namespace NBootSim
{

namespace
{

// The steady clock does not follow changes of the system time, so deadlines and recorded times
// cannot jump. Only differences between two values mean anything.
std::uint64_t nowUs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

CBootLine::CBootLine(NSerialSim::CPseudoTerminal& a_roPty)
    : m_roPty(a_roPty)
    , m_ui64StartUs(nowUs())
{
}

bool CBootLine::write(const std::vector<std::uint8_t>& a_roBytes)
{
    if (a_roBytes.empty())
        return true;
    // Noted before the write, so the bytes are in the record by the time the tool can react to
    // them.
    note(a_roBytes.data(), a_roBytes.size(), false);
    return m_roPty.write(a_roBytes);
}

std::vector<std::uint8_t> CBootLine::read(std::size_t a_uMax, std::uint32_t a_ui32TimeoutMs)
{
    std::vector<std::uint8_t> oData;
    // Widened before the multiplication, since in 32 bits a timeout above 4294967 ms would
    // overflow.
    const std::uint64_t ui64Deadline = nowUs() + std::uint64_t(a_ui32TimeoutMs) * 1000u;
    while (oData.size() < a_uMax && !isStopped() && m_roPty.masterHandle() >= 0)
    {
        const std::uint64_t ui64Now = nowUs();
        // Tested before the poll, so a timeout of 0 returns empty even if bytes are waiting;
        // readAvailable() is the call for those.
        if (ui64Now >= ui64Deadline)
            break;
        // Short polls: a stop() must end a long read quickly.
        const std::uint64_t ui64LeftMs = (ui64Deadline - ui64Now + 999u) / 1000u;
        pollfd oPoll {m_roPty.masterHandle(), POLLIN, 0};
        // The time left was rounded up, so 1 us gives a wait of 1 ms, not a poll of 0 that would
        // spin; 25 ms left waits 10.
        const int iReady = ::poll(&oPoll, 1, static_cast<int>(ui64LeftMs < 10 ? ui64LeftMs : 10));
        if (iReady < 0 && errno == EINTR)
            continue;
        if (iReady <= 0)
            continue;
        // POLLIN can come together with POLLHUP, so bytes written just before the tool closed its
        // end are still read.
        if ((oPoll.revents & POLLIN) == 0)
        {
            // Nobody holds the slave (POLLHUP): wait for the next opener.
            ::usleep(1000);
            continue;
        }
        if (!readChunk(a_uMax, oData))
            ::usleep(1000);
    }
    return oData;
}

std::size_t CBootLine::writeSome(const std::uint8_t* a_pui8Bytes, std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs)
{
    const int iMaster = m_roPty.masterHandle();
    if (a_uCount == 0 || iMaster < 0)
        return 0;
    pollfd oPoll {iMaster, POLLOUT, 0};
    // This single poll does not watch the stop flag, so the caller's timeout bounds how late a
    // stop is noticed.
    if (::poll(&oPoll, 1, static_cast<int>(a_ui32TimeoutMs)) <= 0 || (oPoll.revents & POLLOUT) == 0)
        return 0;
    // Room for one byte is no room for all: only this write may return
    // short. The master stays blocking for the line's other users.
    const int iFlags = ::fcntl(iMaster, F_GETFL);
    if (iFlags < 0 || ::fcntl(iMaster, F_SETFL, iFlags | O_NONBLOCK) != 0)
        return 0;
    // May take only part, such as 100 of 4096 bytes; sending the rest is up to the caller.
    const ssize_t iWritten = ::write(iMaster, a_pui8Bytes, a_uCount);
    ::fcntl(iMaster, F_SETFL, iFlags);
    if (iWritten <= 0)
        return 0;
    note(a_pui8Bytes, static_cast<std::size_t>(iWritten), false);
    return static_cast<std::size_t>(iWritten);
}

std::vector<std::uint8_t> CBootLine::readAvailable(std::size_t a_uMax)
{
    std::vector<std::uint8_t> oData;
    const int iMaster = m_roPty.masterHandle();
    while (oData.size() < a_uMax && iMaster >= 0)
    {
        pollfd oPoll {iMaster, POLLIN, 0};
        // A timeout of 0 ends the loop as soon as nothing is waiting; 600 waiting bytes can take
        // three rounds of 256, 256 and 88.
        if (::poll(&oPoll, 1, 0) <= 0 || (oPoll.revents & POLLIN) == 0)
            break;
        if (!readChunk(a_uMax, oData))
            break;
    }
    return oData;
}

bool CBootLine::readChunk(std::size_t a_uMax, std::vector<std::uint8_t>& a_roData)
{
    std::uint8_t aui8Buffer[256];
    // Callers make sure that a_roData is shorter than a_uMax, otherwise the unsigned difference
    // would wrap. With a_uMax 300 and 256 bytes held, 44 are asked for.
    const std::size_t uWant = std::min(a_uMax - a_roData.size(), sizeof aui8Buffer);
    const ssize_t iRead = ::read(m_roPty.masterHandle(), aui8Buffer, uWant);
    if (iRead <= 0)
        return false;
    note(aui8Buffer, static_cast<std::size_t>(iRead), true);
    a_roData.insert(a_roData.end(), aui8Buffer, aui8Buffer + iRead);
    return true;
}

std::uint32_t CBootLine::rate() const
{
    return m_roPty.baudRate();
}

void CBootLine::note(const std::uint8_t* a_pui8Bytes, std::size_t a_uCount, bool a_bFromTool)
{
    // Time and rate are taken once, so all bytes of a chunk share them. The lock then covers the
    // whole chunk, and a reader sees all of it or nothing.
    const std::uint64_t ui64Time = nowUs() - m_ui64StartUs;
    const std::uint32_t ui32Rate = rate();
    std::lock_guard<std::mutex> oLock(m_oMutex);
    for (std::size_t i = 0; i < a_uCount; ++i)
        m_oRecord.push_back(SLineByte {ui64Time, a_bFromTool, a_pui8Bytes[i], ui32Rate});
}

std::vector<SLineByte> CBootLine::record() const
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return std::vector<SLineByte>(m_oRecord.begin(), m_oRecord.end());
}

std::vector<std::uint8_t> CBootLine::bytesFromTool() const
{
    std::vector<std::uint8_t> oBytes;
    std::lock_guard<std::mutex> oLock(m_oMutex);
    for (const SLineByte& roByte : m_oRecord)
    {
        if (roByte.m_bFromTool)
            oBytes.push_back(roByte.m_ui8Byte);
    }
    return oBytes;
}

std::vector<std::uint8_t> CBootLine::bytesToTool() const
{
    std::vector<std::uint8_t> oBytes;
    std::lock_guard<std::mutex> oLock(m_oMutex);
    for (const SLineByte& roByte : m_oRecord)
    {
        if (!roByte.m_bFromTool)
            oBytes.push_back(roByte.m_ui8Byte);
    }
    return oBytes;
}

} // namespace NBootSim
