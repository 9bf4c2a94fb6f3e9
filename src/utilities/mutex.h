#ifndef QFT_UTILITIES_MUTEX_H
#define QFT_UTILITIES_MUTEX_H

#include "platform/recursive_mutex.h"

namespace NUtilities
{

// Lock interface. Callers pair lock() and unlock() by hand around each
// guarded stretch; a thread that owns the lock may take it again.
class CMutexIface
{
public:
    virtual ~CMutexIface() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

class CMutexShort : public CMutexIface
{
public:
    CMutexShort() = default;
    CMutexShort(const CMutexShort&) = delete;
    CMutexShort& operator=(const CMutexShort&) = delete;
    ~CMutexShort() override = default;

    void lock() override;
    void unlock() override;

private:
    NPlatform::CRecursiveMutex m_oSection;
};

class CMutexLong : public CMutexIface
{
public:
    CMutexLong() = default;
    CMutexLong(const CMutexLong&) = delete;
    CMutexLong& operator=(const CMutexLong&) = delete;
    ~CMutexLong() override = default;

    void lock() override;
    void unlock() override;

private:
    CMutexShort m_oMutex;
};

} // namespace NUtilities

#endif
