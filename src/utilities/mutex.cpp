/*
 * Passes both lock classes' calls on to a platform recursive mutex, CMutexLong through
 * CMutexShort.
 */
#include "utilities/mutex.h"

namespace NUtilities
{

void CMutexShort::lock()
{
    m_oSection.lock();
}

void CMutexShort::unlock()
{
    m_oSection.unlock();
}

void CMutexLong::lock()
{
    m_oMutex.lock();
}

void CMutexLong::unlock()
{
    m_oMutex.unlock();
}

} // namespace NUtilities
