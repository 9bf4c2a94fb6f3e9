#ifndef QFT_SERIAL_SERIAL_PROTOCOL_TASK_H
#define QFT_SERIAL_SERIAL_PROTOCOL_TASK_H

#include "serial/serial_driver.h"
#include "utilities/mutex.h"

#include <QtGlobal>

namespace NSerialStack
{

class CSerialProtocolStack;

// The driver task's portable part: the stack's timers by id and the
// thread's loop with the assembly of received bytes into frames, built only
// on the abstract OS hooks below. A back end implements the hooks together
// with sendMessage and setBaudrate.
class CSerialProtocolTask : public ISerialDriver
{
public:
    using TTimer = void*;

    // Results of waitForEvent.
    enum EWaitResult : quint32
    {
        E_WAIT_TIMER = 0,      // a timer expired and is handed out
        E_WAIT_RECEIVED = 1,   // received bytes are waiting
        E_WAIT_PORT_LOST = 2,  // the other side hung up; reported once
        E_WAIT_STOP = 3,       // the stop request was seen
        E_WAIT_AGAIN = 4       // something internal was handled; call again
    };

    // Periods of the stack's timers, by id.
    static constexpr quint32 HEARTBEAT_TIMEOUT_MS = 3000;
    static constexpr quint32 HEARTBEAT_TRIGGER_MS = 2000;
    static constexpr quint32 ACKNOWLEDGE_TIMEOUT_MS = 1000;

    // Registers the task as the stack's driver (in place of any other).
    explicit CSerialProtocolTask(CSerialProtocolStack& a_roStack);
    // Leaves the stack without a driver. Derived destructors stop the
    // thread before this runs.
    ~CSerialProtocolTask() override;
    CSerialProtocolTask(const CSerialProtocolTask&) = delete;
    CSerialProtocolTask& operator=(const CSerialProtocolTask&) = delete;

    quint32 setBaudrate(quint32 a_ui32Code) override;
    quint32 startTimer(quint32 a_ui32Id, quint32 a_ui32Parameter) override;
    quint32 stopTimer(quint32 a_ui32Id) override;

    // The thread's loop; returns once the end flag is set.
    void run();
    // The thread entry: runs the task passed as the argument.
    static void threadEntry(void* a_pvTask);

    // OS hooks.
    virtual void stopThread() = 0;
    virtual quint32 waitForEvent(TTimer& a_rpvTimer) = 0;
    virtual quint32 bytesAvailable() = 0;
    virtual quint32 read(quint8* a_pui8Buffer, quint32 a_ui32Count) = 0;
    virtual TTimer createTimer(quint32 a_ui32PeriodMs, quint8 a_ui8Periodic, quint8& a_rui8Error) = 0;
    virtual bool deleteTimer(TTimer a_pvTimer) = 0;
    virtual bool startOsTimer(TTimer a_pvTimer) = 0;
    virtual bool stopOsTimer(TTimer a_pvTimer) = 0;

protected:
    CSerialProtocolStack& stack() { return m_roStack; }

    // Receive state: 0 hunting for a start byte, 1 inside the frame stream.
    quint32 m_ui32RxState;
    bool m_bEnd;

private:
    void handleTimer(TTimer a_pvTimer);
    void handlePortLost();
    void assemble(quint8 a_ui8Byte);
    TTimer* timerOfId(quint32 a_ui32Id);

    CSerialProtocolStack& m_roStack;
    quint8 m_aui8RxFrame[16];
    quint32 m_ui32RxCount;
    TTimer m_pvTimer0;
    TTimer m_pvTimer1;
    quint8 m_ui8AckParameter;
    TTimer m_pvTimer2;
    // The per-id handles are used from the task's thread and from callers
    // of startTimer and stopTimer; never held while calling the stack.
    NUtilities::CMutexShort m_oTimerIdMutex;
};

} // namespace NSerialStack

#endif
