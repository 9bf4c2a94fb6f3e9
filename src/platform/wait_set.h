#ifndef QFT_PLATFORM_WAIT_SET_H
#define QFT_PLATFORM_WAIT_SET_H

#include "platform/event.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NPlatform
{

class CSerialPort;

// An ordered set of things to wait for at once: events and the readability
// of serial ports. wait() reports the first signalled item in the order the
// items were added, so earlier items take precedence when several are
// signalled together.
//
// A port item counts as signalled when bytes are waiting and also when the
// other side hung up or the port failed; a hung-up port stays signalled for
// good, so its owner must disable the item (or close the port) once it has
// seen the hang-up. Items of a closed port are never signalled.
//
// The set only refers to its items; they must outlive it. One thread waits
// on a set at a time; the items may be signalled from any thread.
class CWaitSet
{
public:
    enum EResult : int
    {
        E_RESULT_TIMEOUT = -1,
        E_RESULT_FAILED = -2
    };

    CWaitSet() = default;
    CWaitSet(const CWaitSet&) = delete;
    CWaitSet& operator=(const CWaitSet&) = delete;

    // Each returns the item's index, which wait() reports.
    std::size_t addEvent(const CEvent& a_roEvent);
    std::size_t addReadable(const CSerialPort& a_roPort);

    // A disabled item is left out of the wait. Items start enabled.
    void setEnabled(std::size_t a_uIndex, bool a_bEnabled);

    std::size_t count() const { return m_oItems.size(); }

    // Index of the first signalled item, E_RESULT_TIMEOUT when none became
    // signalled in time (a time-out of 0 only looks), E_RESULT_FAILED when
    // the OS wait failed. WAIT_NO_LIMIT waits without a time limit.
    int wait(std::uint32_t a_ui32TimeoutMs) const;

private:
    struct SItem
    {
        const CEvent* m_poEvent;
        const CSerialPort* m_poPort;
        bool m_bEnabled;
    };

    std::vector<SItem> m_oItems;
};

} // namespace NPlatform

#endif
