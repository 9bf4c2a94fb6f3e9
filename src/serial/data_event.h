#ifndef QFT_SERIAL_DATA_EVENT_H
#define QFT_SERIAL_DATA_EVENT_H

#include "platform/event.h"

#include <QtGlobal>

namespace NDataHandler
{

// What the data channel needs of an event: set, reset, and a timed wait.
class CEventIface
{
public:
    virtual ~CEventIface() = default;
    virtual void set() = 0;
    virtual void reset() = 0;
    // True exactly when the event is or becomes signalled within the time.
    virtual bool wait(quint32 a_ui32Milliseconds) = 0;
};

// A manual-reset event, not signalled at first. The wait runs on the
// monotonic clock and confirms the signalled state before it returns, so a
// wake-up without a set (or one whose set was reset meanwhile) is not taken
// for a signal. Should the OS refuse the event, it never signals and every
// wait runs to its time-out.
class CEvent : public CEventIface
{
public:
    CEvent() = default;
    ~CEvent() override = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void set() override;
    void reset() override;
    bool wait(quint32 a_ui32Milliseconds) override;

private:
    NPlatform::CEvent m_oEvent;
};

} // namespace NDataHandler

#endif
