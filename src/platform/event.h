#ifndef QFT_PLATFORM_EVENT_H
#define QFT_PLATFORM_EVENT_H

#include <cstdint>
#include <mutex>

namespace NPlatform
{

// Waits without a time limit (CEvent::wait, CWaitSet::wait).
constexpr std::uint32_t WAIT_NO_LIMIT = 0xFFFFFFFFu;

// A manual-reset event: once set it stays signalled, releasing every waiter,
// until someone resets it. It can be waited on alone or, through CWaitSet,
// together with other events and a serial port.
//
// The signalled state lives in a flag under a lock; an eventfd mirrors it
// (readable exactly while the flag is set) so that poll() can wait on it.
// Waiters always confirm the flag under the lock, which also gives the
// setter's writes a happens-before edge to the waiter.
class CEvent
{
public:
    CEvent();
    ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // False when the OS refused the descriptor; such an event never signals.
    bool isValid() const { return m_iHandle >= 0; }

    void set();
    void reset();
    bool isSet() const;

    // True exactly when the event is or becomes signalled within the time.
    bool wait(std::uint32_t a_ui32TimeoutMs) const;

    // Descriptor for poll(): readable while the event is set.
    int waitHandle() const { return m_iHandle; }

private:
    mutable std::mutex m_oMutex;
    bool m_bSet;
    int m_iHandle;
};

} // namespace NPlatform

#endif
