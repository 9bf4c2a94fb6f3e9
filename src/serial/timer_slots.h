#ifndef QFT_SERIAL_TIMER_SLOTS_H
#define QFT_SERIAL_TIMER_SLOTS_H

#include <QtGlobal>

namespace NSerialStack
{

// The driver task's four software timers, measured on the 64-bit
// millisecond tick so that nothing misfires when a 32-bit count would wrap.
// A timer handle is the address of its slot. No lock of its own: the task
// guards it, and passes the current tick in.
class CTimerSlots
{
public:
    enum EState : quint8
    {
        E_STATE_FREE = 0,
        E_STATE_RUNNING = 1,
        E_STATE_STOPPED = 2
    };

    enum EError : quint8
    {
        E_ERROR_NONE = 0,
        E_ERROR_BAD_KIND = 1, // periodic must be 0 or 1
        E_ERROR_NO_SLOT = 2
    };

    struct SSlot
    {
        quint32 m_ui32Period;
        quint64 m_ui64Expiry;
        quint8 m_ui8Periodic;
        quint8 m_ui8State;
    };

    static constexpr quint32 SLOT_COUNT = 4;
    // timeToNextExpiry when nothing runs.
    static constexpr quint32 NO_EXPIRY = 0xFFFFFFFFu;

    CTimerSlots();

    // Takes the first free slot, stopped, with that period and kind.
    SSlot* create(quint32 a_ui32PeriodMs, quint8 a_ui8Periodic, quint8& a_rui8Error);
    // (Re)starts a slot that is not free: it expires one period from now.
    bool start(SSlot* a_poSlot, quint64 a_ui64NowMs);
    // Stops a running slot.
    bool stop(SSlot* a_poSlot);
    // Frees a slot, running or not.
    bool remove(SSlot* a_poSlot);

    // Milliseconds until the earliest running slot expires (0 when one has
    // expired); NO_EXPIRY when none runs.
    quint32 timeToNextExpiry(quint64 a_ui64NowMs) const;
    // The first running slot in slot order whose expiry has come. A
    // periodic one is rescheduled one period after its old expiry, so that
    // late handling does not shift later expiries; any other stops.
    SSlot* takeExpired(quint64 a_ui64NowMs);

    const SSlot* slot(quint32 a_ui32Index) const { return a_ui32Index < SLOT_COUNT ? &m_aoSlots[a_ui32Index] : nullptr; }

private:
    bool owns(const SSlot* a_poSlot) const;

    SSlot m_aoSlots[SLOT_COUNT];
};

} // namespace NSerialStack

#endif
