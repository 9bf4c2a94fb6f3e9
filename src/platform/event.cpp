/*
 * Setting and resetting change the flag and the eventfd counter under one mutex, which keeps the
 * two in step. Waiting has no logic of its own here: it builds a temporary wait set holding just
 * this event and takes result 0 as signalled.
 */
#include "platform/event.h"

#include "platform/wait_set.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace NPlatform
{

CEvent::CEvent()
    : m_bSet(false)
    , m_iHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CEvent::~CEvent()
{
    if (m_iHandle >= 0)
        ::close(m_iHandle);
}

void CEvent::set()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    if (m_bSet || m_iHandle < 0)
        return;
    // An eventfd is written and read in 8-byte integers, hence the 64-bit type.
    const std::uint64_t ui64One = 1;
    // Cannot block or overflow: the counter only ever holds 0 or 1.
    if (::write(m_iHandle, &ui64One, sizeof ui64One) == static_cast<ssize_t>(sizeof ui64One))
        m_bSet = true;
}

void CEvent::reset()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    // With the counter at 0 there is nothing to read.
    if (!m_bSet)
        return;
    std::uint64_t ui64Count = 0;
    // Reading an eventfd returns the counter and zeroes it.
    (void)!::read(m_iHandle, &ui64Count, sizeof ui64Count);
    m_bSet = false;
}

bool CEvent::isSet() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_bSet;
}

bool CEvent::wait(std::uint32_t a_ui32TimeoutMs) const
{
    CWaitSet oSet;
    oSet.addEvent(*this);
    return oSet.wait(a_ui32TimeoutMs) == 0;
}

} // namespace NPlatform
