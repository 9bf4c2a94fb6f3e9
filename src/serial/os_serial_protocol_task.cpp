/*
 * Runs one serial link on a single thread: waitForEvent sleeps on a set of events and the port,
 * does the writing and rate changes itself, and reports input, expired timers and the end of the
 * link to its caller. Other threads queue messages, request a rate or change timers, then signal
 * an event. A message stays at the head of the list until its last chunk is written, one frame per
 * pass, each completion event leading to the next frame. The transmit mutex guards the list, the
 * timer mutex the timer slots.
 */
#include "serial/os_serial_protocol_task.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "serial/serial_message.h"
#include "serial/serial_protocol_stack.h"
#include "utilities/os_wrapper.h"

#include <cstdio>

namespace NSerialStack
{

COSSerialProtocolTask::COSSerialProtocolTask(const char* a_pcPortName)
    : COSSerialProtocolTask(a_pcPortName, CSerialProtocolStack::instance())
{
}

COSSerialProtocolTask::COSSerialProtocolTask(const char* a_pcPortName, CSerialProtocolStack& a_roStack)
    : CSerialProtocolTask(a_roStack)
    , m_ui32CurrentBaud(E_BAUDRATE_9600)
    , m_ui32RequestedBaud(E_BAUDRATE_9600)
    , m_bClosed(true)
    , m_apoTransmitList {}
    , m_ui32TransmitHead(0)
    , m_ui32TransmitCount(0)
    , m_ui8ChunkIndex(0)
    , m_aui8TxFrame {}
    , m_bTransmitBusy(false)
    , m_bOpenFailed(false)
{
    m_bEnd = true;
    // waitForEvent compares the result of the wait with EWaitItem, so the items must be added in
    // that order.
    m_oWaitSet.addEvent(m_oStopEvent);
    m_oWaitSet.addEvent(m_oTimerChangeEvent);
    m_oWaitSet.addEvent(m_oTransmitEvent);
    m_oWaitSet.addEvent(m_oBaudEvent);
    m_oWaitSet.addEvent(m_oWriteCompletedEvent);
    m_oWaitSet.addReadable(m_oPort);
    open(a_pcPortName);
}

void COSSerialProtocolTask::open(const char* a_pcPortName)
{
    const bool bEvents = m_oStopEvent.isValid() && m_oTimerChangeEvent.isValid() && m_oTransmitEvent.isValid()
                         && m_oBaudEvent.isValid() && m_oWriteCompletedEvent.isValid();
    // The port comes up raw 8N1 at 9600 baud without flow control.
    if (!bEvents || !m_oPort.open(a_pcPortName))
    {
        m_bOpenFailed = true;
        return;
    }
    // Both flags must be set before the thread starts, since waitForEvent reads them there; with
    // m_bEnd still true its first call would report a stop.
    m_bClosed = false;
    m_bEnd = false;
    // A failed task has no thread: there is nothing for it to do.
    if (!m_oThread.start(&CSerialProtocolTask::threadEntry, this))
    {
        m_bOpenFailed = true;
        m_bClosed = true;
        m_bEnd = true;
        m_oPort.close();
    }
}

COSSerialProtocolTask::~COSSerialProtocolTask()
{
    // The thread must be gone before the list is emptied, as it uses the head message without the
    // lock while writing.
    stopThread();
    m_oTransmitMutex.lock();
    while (m_ui32TransmitCount != 0)
        releaseTransmitHead();
    m_oTransmitMutex.unlock();
    m_oPort.close();
}

void COSSerialProtocolTask::stopThread()
{
    if (!m_oThread.isStarted())
        return;
    m_oStopEvent.set();
    m_oThread.join();
}

bool COSSerialProtocolTask::sendMessage(CSerialMessage* a_poMessage)
{
    if (a_poMessage == nullptr)
        return false;
    m_oTransmitMutex.lock();
    // A message already in use is refused, so the same one cannot stand in the list twice.
    if (m_bClosed.load() || a_poMessage->isInUse() || m_ui32TransmitCount == TRANSMIT_CAPACITY)
    {
        m_oTransmitMutex.unlock();
        return false;
    }
    a_poMessage->setInUse();
    const bool bWasEmpty = m_ui32TransmitCount == 0;
    // With head 14 and count 3 the new message goes to slot 17 % 16 = 1.
    m_apoTransmitList[(m_ui32TransmitHead + m_ui32TransmitCount) % TRANSMIT_CAPACITY] = a_poMessage;
    ++m_ui32TransmitCount;
    m_oTransmitMutex.unlock();
    // A list that already had entries has its event pending or is being worked off by completions,
    // so only the first entry needs a wake-up.
    if (bWasEmpty)
        m_oTransmitEvent.set();
    return true;
}

quint32 COSSerialProtocolTask::setBaudrate(quint32 a_ui32Code)
{
    // The latest request wins, also one back to the current rate: a change
    // still pending must not be applied after it.
    m_ui32RequestedBaud.store(a_ui32Code);
    if (a_ui32Code != m_ui32CurrentBaud.load())
        m_oBaudEvent.set();
    return 1;
}

quint32 COSSerialProtocolTask::waitTimeMs()
{
    m_oTimerMutex.lock();
    // Reset before the time is computed: a timer changed afterwards sets the event again and cuts
    // the coming wait short, where a later reset could lose that change.
    m_oTimerChangeEvent.reset();
    quint32 ui32Wait = CLOSING_WAIT_MS;
    if (!m_bClosed.load())
    {
        ui32Wait = m_oTimers.timeToNextExpiry(NPlatform::tickMs());
        if (ui32Wait > WAIT_CAP_MS)
            ui32Wait = WAIT_CAP_MS;
    }
    m_oTimerMutex.unlock();
    return ui32Wait;
}

bool COSSerialProtocolTask::handleStop()
{
    m_oStopEvent.reset();
    m_oTransmitMutex.lock();
    // Set under the same lock under which sendMessage checks it, so no message can join the list
    // after the test below.
    m_bClosed.store(true);
    // Frames still queued are written first; the loop ends after them.
    if (!m_bTransmitBusy && m_ui32TransmitCount == 0)
        m_bEnd = true;
    m_oTransmitMutex.unlock();
    return true;
}

// Transmitting and rate changes are dealt with here and reported as E_WAIT_AGAIN; input, an
// expired timer, a stop or a lost port is passed on to the caller.
quint32 COSSerialProtocolTask::waitForEvent(TTimer& a_rpvTimer)
{
    a_rpvTimer = nullptr;
    if (m_bEnd)
        return E_WAIT_STOP;
    for (;;)
    {
        const quint32 ui32Wait = waitTimeMs();
        // While closing, input is no longer looked at: unread bytes (or a
        // hang-up) would otherwise wake the wait at once, again and again.
        m_oWaitSet.setEnabled(E_ITEM_RECEIVED, !m_bClosed.load());
        const int iItem = m_oWaitSet.wait(ui32Wait);
        switch (iItem)
        {
        case E_ITEM_STOP:
            handleStop();
            return E_WAIT_STOP;

        case E_ITEM_TIMER_CHANGE:
            if (m_bClosed.load())
                return E_WAIT_AGAIN;
            // The next round resets this event in waitTimeMs and works out the new wait.
            continue;

        case E_ITEM_TRANSMIT:
            m_oTransmitEvent.reset();
            if (!m_bTransmitBusy && !transmitListEmpty())
            {
                m_bTransmitBusy = true;
                transmitNext();
            }
            return E_WAIT_AGAIN;

        case E_ITEM_BAUD:
            m_oBaudEvent.reset();
            // While frames are going out, the change waits for the completion that finds the list
            // empty.
            if (!m_bTransmitBusy && m_ui32RequestedBaud.load() != m_ui32CurrentBaud.load())
                applyBaudrate();
            return E_WAIT_AGAIN;

        case E_ITEM_WRITE_COMPLETED:
            m_oWriteCompletedEvent.reset();
            if (!transmitListEmpty())
            {
                transmitNext();
            }
            else
            {
                if (m_ui32RequestedBaud.load() != m_ui32CurrentBaud.load())
                    applyBaudrate();
                m_bTransmitBusy = false;
                m_bEnd = m_bClosed.load();
            }
            return E_WAIT_AGAIN;

        case E_ITEM_RECEIVED:
            // Waiting bytes go first, so what the peer sent before hanging up can still be read.
            if (m_oPort.bytesWaiting() != 0)
                return E_WAIT_RECEIVED;
            if (m_oPort.isHungUp())
            {
                // The other side is gone for good: close, so that the port
                // leaves the wait, and let the loop end the link once.
                m_oTransmitMutex.lock();
                m_bClosed.store(true);
                m_oTransmitMutex.unlock();
                return E_WAIT_PORT_LOST;
            }
            return E_WAIT_AGAIN;

        case NPlatform::CWaitSet::E_RESULT_TIMEOUT:
        {
            // No event came for 750 ms while closing, so the thread gives up waiting; the next
            // call returns E_WAIT_STOP.
            if (m_bClosed.load())
            {
                m_bEnd = true;
                return E_WAIT_AGAIN;
            }
            m_oTimerMutex.lock();
            CTimerSlots::SSlot* poExpired = m_oTimers.takeExpired(NPlatform::tickMs());
            m_oTimerMutex.unlock();
            // Null is normal here: the wait is capped at 100 ms, so a timer 3000 ms away is
            // reached only after many waits.
            if (poExpired != nullptr)
            {
                a_rpvTimer = poExpired;
                return E_WAIT_TIMER;
            }
            continue;
        }

        default:
            if (m_bClosed.load())
            {
                handleStop();
                return E_WAIT_STOP;
            }
            return E_WAIT_AGAIN;
        }
    }
}

bool COSSerialProtocolTask::transmitListEmpty()
{
    m_oTransmitMutex.lock();
    const bool bEmpty = m_ui32TransmitCount == 0;
    m_oTransmitMutex.unlock();
    return bEmpty;
}

void COSSerialProtocolTask::releaseTransmitHead()
{
    CSerialMessage* poMessage = m_apoTransmitList[m_ui32TransmitHead];
    m_apoTransmitList[m_ui32TransmitHead] = nullptr;
    m_ui32TransmitHead = (m_ui32TransmitHead + 1) % TRANSMIT_CAPACITY;
    --m_ui32TransmitCount;
    poMessage->release();
}

void COSSerialProtocolTask::transmitNext()
{
    m_oTransmitMutex.lock();
    CSerialMessage* poMessage = m_ui32TransmitCount == 0 ? nullptr : m_apoTransmitList[m_ui32TransmitHead];
    // The lock is dropped before the write, which may wait up to 500 ms for room, so that senders
    // are not held up.
    m_oTransmitMutex.unlock();
    if (poMessage != nullptr)
    {
        // Only this thread removes the head, so it stays put meanwhile.
        const quint32 ui32Result = poMessage->serializeFrame(m_aui8TxFrame, m_ui8ChunkIndex);
        if (ui32Result <= E_FRAMERESULT_COMPLETE)
        {
            // A frame that does not go out is lost; the stack's
            // acknowledgement timer notices a lost acknowledged one.
            m_oPort.write(m_aui8TxFrame, FRAME_SIZE, WRITE_TIMEOUT_MS);
        }
        // A 125-byte long message takes twelve passes, chunk index 0 to 11, before it leaves the
        // list.
        if (ui32Result == E_FRAMERESULT_MORE)
        {
            ++m_ui8ChunkIndex;
        }
        else
        {
            // Reached after the last chunk and also after a failed build, so a bad message cannot
            // block those behind it.
            m_ui8ChunkIndex = 0;
            m_oTransmitMutex.lock();
            releaseTransmitHead();
            m_oTransmitMutex.unlock();
        }
    }
    // Writes complete at once here; the completion keeps the list moving
    // (also after a frame that could not be built).
    m_oWriteCompletedEvent.set();
}

void COSSerialProtocolTask::applyBaudrate()
{
    if (m_bClosed.load() || !m_oPort.isOpen())
        return;
    // One copy serves the port and the stored code, so a request arriving during the sleep is not
    // recorded as the rate in effect.
    const quint32 ui32Requested = m_ui32RequestedBaud.load();
    // What is queued still leaves at the old rate.
    m_oPort.drain();
    const quint32 ui32Baud = baudOfCode(ui32Requested);
    if (ui32Baud == 0)
        return;
    char acText[32];
    std::snprintf(acText, sizeof acText, "Baudrate = %u", static_cast<unsigned>(ui32Baud));
    NPlatform::writeDebugOutput(acText);
    NUtilities::sleep(BAUD_SETTLE_MS);
    // A failed change leaves the old code in place, so the next completion that finds the list
    // empty tries again.
    if (m_oPort.setBaudRate(ui32Baud))
        m_ui32CurrentBaud.store(ui32Requested);
}

quint32 COSSerialProtocolTask::bytesAvailable()
{
    if (m_bClosed.load())
        return 0;
    return m_oPort.bytesWaiting();
}

quint32 COSSerialProtocolTask::read(quint8* a_pui8Buffer, quint32 a_ui32Count)
{
    const quint32 ui32Waiting = bytesAvailable();
    if (ui32Waiting == 0 || a_pui8Buffer == nullptr)
        return 0;
    return m_oPort.read(a_pui8Buffer, a_ui32Count < ui32Waiting ? a_ui32Count : ui32Waiting);
}

CSerialProtocolTask::TTimer COSSerialProtocolTask::createTimer(quint32 a_ui32PeriodMs, quint8 a_ui8Periodic, quint8& a_rui8Error)
{
    m_oTimerMutex.lock();
    CTimerSlots::SSlot* poSlot = m_oTimers.create(a_ui32PeriodMs, a_ui8Periodic, a_rui8Error);
    m_oTimerMutex.unlock();
    return poSlot;
}

bool COSSerialProtocolTask::startOsTimer(TTimer a_pvTimer)
{
    if (a_pvTimer == nullptr)
        return false;
    m_oTimerMutex.lock();
    const bool bStarted = m_oTimers.start(static_cast<CTimerSlots::SSlot*>(a_pvTimer), NPlatform::tickMs());
    m_oTimerMutex.unlock();
    // Wakes the thread to work out its wait anew; otherwise a 20 ms timer started during a 100 ms
    // wait would be noticed late.
    if (bStarted)
        m_oTimerChangeEvent.set();
    return bStarted;
}

bool COSSerialProtocolTask::stopOsTimer(TTimer a_pvTimer)
{
    if (a_pvTimer == nullptr)
        return false;
    m_oTimerMutex.lock();
    const bool bStopped = m_oTimers.stop(static_cast<CTimerSlots::SSlot*>(a_pvTimer));
    m_oTimerMutex.unlock();
    if (bStopped)
        m_oTimerChangeEvent.set();
    return bStopped;
}

bool COSSerialProtocolTask::deleteTimer(TTimer a_pvTimer)
{
    if (a_pvTimer == nullptr)
        return false;
    // Done before the lock is taken, because stopOsTimer locks the same mutex.
    stopOsTimer(a_pvTimer);
    m_oTimerMutex.lock();
    const bool bRemoved = m_oTimers.remove(static_cast<CTimerSlots::SSlot*>(a_pvTimer));
    m_oTimerMutex.unlock();
    return bRemoved;
}

const char* COSSerialProtocolTask::getPortName(quint32 a_ui32Number)
{
    if (a_ui32Number > getMaxPortNumber())
        return nullptr;
    // Each thread has its own buffer, so callers on different threads do not overwrite each
    // other's text.
    thread_local char s_acName[16];
    std::snprintf(s_acName, sizeof s_acName, "ttyS%u", static_cast<unsigned>(a_ui32Number));
    return s_acName;
}

} // namespace NSerialStack
