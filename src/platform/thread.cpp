/*
 * Runs one thread at a time: start() leaves the function and its argument in m_oStart, and the new
 * thread reads them there through a pointer, so the object must stay alive until join() has
 * succeeded.
 */
#include "platform/thread.h"

namespace NPlatform
{

CThread::~CThread()
{
    join();
}

bool CThread::start(TEntry a_pfnEntry, void* a_pvArgument)
{
    if (m_bStarted || a_pfnEntry == nullptr)
        return false;
    // Filled in before the thread is created, because the thread may read it before
    // pthread_create() returns.
    m_oStart = SStart {a_pfnEntry, a_pvArgument};
    if (::pthread_create(&m_oHandle, nullptr, &CThread::entry, &m_oStart) != 0)
        return false;
    m_bStarted = true;
    return true;
}

bool CThread::join()
{
    if (!m_bStarted)
        return false;
    // A thread joining itself gets EDEADLK instead of hanging.
    if (::pthread_join(m_oHandle, nullptr) != 0)
        return false;
    m_bStarted = false;
    return true;
}

void* CThread::entry(void* a_pvStart)
{
    const SStart* poStart = static_cast<const SStart*>(a_pvStart);
    poStart->m_pfnEntry(poStart->m_pvArgument);
    return nullptr;
}

} // namespace NPlatform
