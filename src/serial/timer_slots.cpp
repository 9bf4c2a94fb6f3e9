/*
 * Keeps timers in a fixed array, where a slot goes from free to stopped in create, to running in
 * start and back to free in remove. The caller sleeps for timeToNextExpiry and then collects due
 * slots one at a time with takeExpired.
 */
#include "serial/timer_slots.h"

namespace NSerialStack
{

CTimerSlots::CTimerSlots()
    : m_aoSlots {}
{
}

// Compares addresses only, so a null or foreign handle is refused before its state is read.
bool CTimerSlots::owns(const SSlot* a_poSlot) const
{
    for (const SSlot& roSlot : m_aoSlots)
    {
        if (&roSlot == a_poSlot)
            return true;
    }
    return false;
}

CTimerSlots::SSlot* CTimerSlots::create(quint32 a_ui32PeriodMs, quint8 a_ui8Periodic, quint8& a_rui8Error)
{
    if (a_ui8Periodic > 1)
    {
        a_rui8Error = E_ERROR_BAD_KIND;
        return nullptr;
    }
    for (SSlot& roSlot : m_aoSlots)
    {
        if (roSlot.m_ui8State != E_STATE_FREE)
            continue;
        roSlot.m_ui32Period = a_ui32PeriodMs;
        roSlot.m_ui64Expiry = 0;
        roSlot.m_ui8Periodic = a_ui8Periodic;
        roSlot.m_ui8State = E_STATE_STOPPED;
        a_rui8Error = E_ERROR_NONE;
        return &roSlot;
    }
    a_rui8Error = E_ERROR_NO_SLOT;
    return nullptr;
}

bool CTimerSlots::start(SSlot* a_poSlot, quint64 a_ui64NowMs)
{
    if (!owns(a_poSlot) || a_poSlot->m_ui8State == E_STATE_FREE)
        return false;
    // A period of 3000 started at tick 10000 expires at 13000.
    a_poSlot->m_ui64Expiry = a_ui64NowMs + a_poSlot->m_ui32Period;
    a_poSlot->m_ui8State = E_STATE_RUNNING;
    return true;
}

bool CTimerSlots::stop(SSlot* a_poSlot)
{
    if (!owns(a_poSlot) || a_poSlot->m_ui8State != E_STATE_RUNNING)
        return false;
    // The period and kind are kept, so start can run the slot again.
    a_poSlot->m_ui8State = E_STATE_STOPPED;
    a_poSlot->m_ui64Expiry = 0;
    return true;
}

bool CTimerSlots::remove(SSlot* a_poSlot)
{
    if (!owns(a_poSlot))
        return false;
    *a_poSlot = SSlot {};
    a_poSlot->m_ui8State = E_STATE_FREE;
    return true;
}

quint32 CTimerSlots::timeToNextExpiry(quint64 a_ui64NowMs) const
{
    bool bAny = false;
    quint64 ui64Earliest = 0;
    for (const SSlot& roSlot : m_aoSlots)
    {
        if (roSlot.m_ui8State != E_STATE_RUNNING)
            continue;
        // The first running slot must be taken unconditionally, since no expiry is below the
        // initial 0.
        if (!bAny || roSlot.m_ui64Expiry < ui64Earliest)
            ui64Earliest = roSlot.m_ui64Expiry;
        bAny = true;
    }
    if (!bAny)
        return NO_EXPIRY;
    if (ui64Earliest <= a_ui64NowMs)
        return 0;
    const quint64 ui64Left = ui64Earliest - a_ui64NowMs;
    // A very long wait is cut to one below NO_EXPIRY, so that it is not mistaken for no running
    // timer.
    return ui64Left >= NO_EXPIRY ? NO_EXPIRY - 1 : static_cast<quint32>(ui64Left);
}

CTimerSlots::SSlot* CTimerSlots::takeExpired(quint64 a_ui64NowMs)
{
    for (SSlot& roSlot : m_aoSlots)
    {
        if (roSlot.m_ui8State != E_STATE_RUNNING || roSlot.m_ui64Expiry > a_ui64NowMs)
            continue;
        // With period 2000 and expiry 2000, a call at 4500 moves the expiry to 4000, so the next
        // call returns the slot again and moves it to 6000. Missed periods are thus handed out one
        // by one.
        if (roSlot.m_ui8Periodic != 0)
            roSlot.m_ui64Expiry += roSlot.m_ui32Period;
        else
            roSlot.m_ui8State = E_STATE_STOPPED;
        return &roSlot;
    }
    return nullptr;
}

} // namespace NSerialStack
