#ifndef QFT_PLATFORM_RECURSIVE_MUTEX_H
#define QFT_PLATFORM_RECURSIVE_MUTEX_H

#include <mutex>

namespace NPlatform
{

// The OS lock behind every lock of the program: recursive for the owning
// thread, no time-out, no try-lock. Built on std::recursive_mutex so that
// ThreadSanitizer sees every acquisition.
class CRecursiveMutex
{
public:
    CRecursiveMutex() = default;
    CRecursiveMutex(const CRecursiveMutex&) = delete;
    CRecursiveMutex& operator=(const CRecursiveMutex&) = delete;

    void lock() { m_oMutex.lock(); }
    void unlock() { m_oMutex.unlock(); }

private:
    std::recursive_mutex m_oMutex;
};

} // namespace NPlatform

#endif
