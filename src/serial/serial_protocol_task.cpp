/*
 * Connects the protocol stack to an event loop: run waits in waitForEvent and turns events into
 * calls on the stack. Expired timers lead to its heartbeat and acknowledge handlers, received
 * bytes are collected by assemble until a whole frame can go to handleReceivedFrame, and a lost
 * port ends the link. The timers are started and stopped through the driver interface, possibly
 * from other threads, so their handles are guarded by m_oTimerIdMutex. The receive state is used
 * without a lock on the loop's own path.
 */
#include "serial/serial_protocol_task.h"

#include "serial/serial_message.h"
#include "serial/serial_protocol_stack.h"
#include "utilities/os_wrapper.h"

namespace NSerialStack
{

CSerialProtocolTask::CSerialProtocolTask(CSerialProtocolStack& a_roStack)
    : m_ui32RxState(0)
    , m_bEnd(false)
    , m_roStack(a_roStack)
    , m_aui8RxFrame {}
    , m_ui32RxCount(0)
    , m_pvTimer0(nullptr)
    , m_pvTimer1(nullptr)
    , m_ui8AckParameter(0xFF)
    , m_pvTimer2(nullptr)
{
    // This only stores the pointer, so nothing calls back from here into the derived object, which
    // is not yet constructed.
    m_roStack.setDriver(this);
}

CSerialProtocolTask::~CSerialProtocolTask()
{
    m_roStack.setDriver(nullptr);
}

quint32 CSerialProtocolTask::setBaudrate(quint32 /*a_ui32Code*/)
{
    return 0;
}

// Returns the address of the handle rather than the handle, so that startTimer and stopTimer can
// replace it. An unknown id gives nullptr, which both report as 0.
CSerialProtocolTask::TTimer* CSerialProtocolTask::timerOfId(quint32 a_ui32Id)
{
    switch (a_ui32Id)
    {
    case E_TIMERID_HEARTBEAT_TIMEOUT: return &m_pvTimer0;
    case E_TIMERID_HEARTBEAT_TRIGGER: return &m_pvTimer1;
    case E_TIMERID_ACKNOWLEDGE_TIMEOUT: return &m_pvTimer2;
    default: return nullptr;
    }
}

quint32 CSerialProtocolTask::startTimer(quint32 a_ui32Id, quint32 a_ui32Parameter)
{
    // Both tables are indexed by timer id, so their order must follow the E_TIMERID values.
    static const quint32 s_aui32Period[] = {HEARTBEAT_TIMEOUT_MS, HEARTBEAT_TRIGGER_MS, ACKNOWLEDGE_TIMEOUT_MS};
    static const quint8 s_aui8Periodic[] = {0, 1, 0};

    TTimer* ppvTimer = timerOfId(a_ui32Id);
    if (ppvTimer == nullptr)
        return 0;
    m_oTimerIdMutex.lock();
    // The OS timer is made on the first start and reused until stopTimer deletes it. If the
    // acknowledge timer is started with 5 and then with 6, its period begins again but its handler
    // still gets 5; a stopTimer in between makes the 6 count.
    if (*ppvTimer == nullptr)
    {
        quint8 ui8Error = 0;
        *ppvTimer = createTimer(s_aui32Period[a_ui32Id], s_aui8Periodic[a_ui32Id], ui8Error);
        if (*ppvTimer == nullptr)
        {
            m_oTimerIdMutex.unlock();
            return 0;
        }
        // A restart keeps the byte recorded when the timer was made.
        if (a_ui32Id == E_TIMERID_ACKNOWLEDGE_TIMEOUT)
            m_ui8AckParameter = static_cast<quint8>(a_ui32Parameter & 0xFFu);
    }
    // If this fails, the created timer stays recorded and the next start tries it again.
    const bool bStarted = startOsTimer(*ppvTimer);
    m_oTimerIdMutex.unlock();
    return bStarted ? 1 : 0;
}

quint32 CSerialProtocolTask::stopTimer(quint32 a_ui32Id)
{
    TTimer* ppvTimer = timerOfId(a_ui32Id);
    if (ppvTimer == nullptr)
        return 0;
    m_oTimerIdMutex.lock();
    // Clearing the handle makes the next startTimer create a timer and record its parameter.
    // Stopping a timer that does not exist also returns 1.
    if (*ppvTimer != nullptr)
        deleteTimer(*ppvTimer);
    *ppvTimer = nullptr;
    m_oTimerIdMutex.unlock();
    return 1;
}

void CSerialProtocolTask::threadEntry(void* a_pvTask)
{
    static_cast<CSerialProtocolTask*>(a_pvTask)->run();
}

void CSerialProtocolTask::run()
{
    while (!m_bEnd)
    {
        // The end flag is tested only between events, so the current event is handled to its end
        // first.
        TTimer pvTimer = nullptr;
        switch (waitForEvent(pvTimer))
        {
        case E_WAIT_TIMER:
            handleTimer(pvTimer);
            break;
        case E_WAIT_RECEIVED:
            while (bytesAvailable() != 0)
            {
                quint8 ui8Byte = 0;
                if (read(&ui8Byte, 1) == 1)
                    assemble(ui8Byte);
                else
                    break; // a failing read must not keep us here
            }
            break;
        case E_WAIT_PORT_LOST:
            handlePortLost();
            break;
        default:
            break;
        }
    }
}

void CSerialProtocolTask::handleTimer(TTimer a_pvTimer)
{
    // Handles of timers that do not exist are null too, so a null argument would match one of them
    // below.
    if (a_pvTimer == nullptr)
        return;
    // Handle and parameter are read under one lock so that they belong together. A timer deleted
    // since it expired normally matches no handle and is ignored.
    m_oTimerIdMutex.lock();
    const bool bTimeout = a_pvTimer == m_pvTimer0;
    const bool bTrigger = a_pvTimer == m_pvTimer1;
    const bool bAcknowledge = a_pvTimer == m_pvTimer2;
    const quint8 ui8Parameter = m_ui8AckParameter;
    m_oTimerIdMutex.unlock();

    quint32 ui32Result = E_STACKRESULT_DONE;
    if (bTimeout)
        ui32Result = m_roStack.handleHeartbeatTimeout(0);
    else if (bTrigger)
        ui32Result = m_roStack.handleHeartbeatTrigger(0);
    else if (bAcknowledge)
        m_roStack.handleAcknowledgeTimeout(ui8Parameter);
    // A frame cut short by a lost link is abandoned.
    if ((bTimeout || bTrigger) && ui32Result != E_STACKRESULT_DONE)
    {
        m_ui32RxState = 0;
        m_ui32RxCount = 0;
    }
}

void CSerialProtocolTask::handlePortLost()
{
    NUtilities::debugOutput(L"CSerialProtocolTask::run: port hung up\n");
    m_ui32RxState = 0;
    m_ui32RxCount = 0;
    m_oTimerIdMutex.lock();
    // stopTimer clears this handle, so one that is still set means that an acknowledgement or
    // handshake answer is outstanding.
    const bool bAwaiting = m_pvTimer2 != nullptr;
    const quint8 ui8Parameter = m_ui8AckParameter;
    m_oTimerIdMutex.unlock();
    // Whatever answer is awaited cannot come now: end it as its time limit
    // would (a handshake then fails), only sooner. Otherwise just close.
    if (bAwaiting)
        m_roStack.handleAcknowledgeTimeout(ui8Parameter);
    else
        m_roStack.closeConnection();
}

void CSerialProtocolTask::assemble(quint8 a_ui8Byte)
{
    if (m_ui32RxState == 0)
    {
        if (a_ui8Byte == FRAME_START_BYTE)
        {
            m_aui8RxFrame[0] = a_ui8Byte;
            m_ui32RxCount = 1;
            m_ui32RxState = 1;
        }
        return;
    }
    // State 1 with a count of 0 means that a frame has just been completed.
    if (m_ui32RxCount == 0)
    {
        // Between frames: the next must start at once, or we hunt again.
        if (a_ui8Byte == FRAME_START_BYTE)
        {
            m_aui8RxFrame[0] = a_ui8Byte;
            m_ui32RxCount = 1;
        }
        else
        {
            m_ui32RxState = 0;
        }
        return;
    }
    // Inside a frame every value is data, even one equal to the start byte. The buffer has 16
    // bytes, so FRAME_SIZE must not exceed that.
    m_aui8RxFrame[m_ui32RxCount++] = a_ui8Byte;
    if (m_ui32RxCount == FRAME_SIZE)
    {
        m_ui32RxCount = 0;
        m_roStack.handleReceivedFrame(m_aui8RxFrame, false);
    }
}

} // namespace NSerialStack
