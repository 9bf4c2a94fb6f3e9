#ifndef QFT_SERIAL_OS_SERIAL_PROTOCOL_TASK_H
#define QFT_SERIAL_OS_SERIAL_PROTOCOL_TASK_H

#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/thread.h"
#include "platform/wait_set.h"
#include "serial/serial_protocol_task.h"
#include "serial/timer_slots.h"
#include "utilities/mutex.h"

#include <atomic>

namespace NSerialStack
{

class CSerialMessage;

// The driver task on our platform layer: owns one serial port and one
// thread that does all port input and output, frame writing, rate changes
// and timer expiry. Other threads hand work over through events only
// (stop, timer change, transmit, baud).
//
// Created per link with the port's name (a path, or a name under /dev);
// check isOpenFailed(); to end the link call stopThread() and delete it.
class COSSerialProtocolTask : public CSerialProtocolTask
{
public:
    // Time-outs of the thread's wait.
    static constexpr quint32 WAIT_CAP_MS = 100;
    static constexpr quint32 CLOSING_WAIT_MS = 750;
    // How long one frame may wait for room in the output queue.
    static constexpr quint32 WRITE_TIMEOUT_MS = 500;
    // Settling time before a rate change takes effect.
    static constexpr quint32 BAUD_SETTLE_MS = 50;

    // Registers with the process-wide stack.
    explicit COSSerialProtocolTask(const char* a_pcPortName);
    // Registers with the given stack.
    COSSerialProtocolTask(const char* a_pcPortName, CSerialProtocolStack& a_roStack);
    ~COSSerialProtocolTask() override;

    bool isOpenFailed() const { return m_bOpenFailed; }

    bool sendMessage(CSerialMessage* a_poMessage) override;
    quint32 setBaudrate(quint32 a_ui32Code) override;

    void stopThread() override;
    quint32 waitForEvent(TTimer& a_rpvTimer) override;
    quint32 bytesAvailable() override;
    quint32 read(quint8* a_pui8Buffer, quint32 a_ui32Count) override;
    TTimer createTimer(quint32 a_ui32PeriodMs, quint8 a_ui8Periodic, quint8& a_rui8Error) override;
    bool deleteTimer(TTimer a_pvTimer) override;
    bool startOsTimer(TTimer a_pvTimer) override;
    bool stopOsTimer(TTimer a_pvTimer) override;

    // "ttyS" and the number for 0 to 255, null above; the text is
    // overwritten by the next call on the same thread.
    static const char* getPortName(quint32 a_ui32Number);
    static quint32 getMinPortNumber() { return 0; }
    static quint32 getMaxPortNumber() { return 255; }

    // The rate code in effect on the port (tests and diagnostics).
    quint32 getCurrentBaudrate() const { return m_ui32CurrentBaud.load(); }

private:
    // Order of the wait set: the first signalled item wins, so a queued
    // frame is started before a pending rate change is looked at.
    enum EWaitItem : int
    {
        E_ITEM_STOP = 0,
        E_ITEM_TIMER_CHANGE,
        E_ITEM_TRANSMIT,
        E_ITEM_BAUD,
        E_ITEM_WRITE_COMPLETED,
        E_ITEM_RECEIVED
    };

    void open(const char* a_pcPortName);
    quint32 waitTimeMs();
    bool transmitListEmpty();
    void transmitNext();
    // Drops the list's first message back to its pool; the transmit lock
    // is held and the list is not empty.
    void releaseTransmitHead();
    void applyBaudrate();
    bool handleStop();

    NPlatform::CSerialPort m_oPort;
    NPlatform::CEvent m_oStopEvent;
    NPlatform::CEvent m_oTimerChangeEvent;
    NPlatform::CEvent m_oTransmitEvent;
    NPlatform::CEvent m_oBaudEvent;
    NPlatform::CEvent m_oWriteCompletedEvent;
    NPlatform::CWaitSet m_oWaitSet;
    NPlatform::CThread m_oThread;
    std::atomic<quint32> m_ui32CurrentBaud;
    std::atomic<quint32> m_ui32RequestedBaud;
    CTimerSlots m_oTimers;
    NUtilities::CMutexShort m_oTimerMutex;
    std::atomic<bool> m_bClosed;
    // A fixed ring, in order of submission: sending never allocates. It
    // holds more than every message of the program's pools together.
    static constexpr quint32 TRANSMIT_CAPACITY = 16;
    CSerialMessage* m_apoTransmitList[TRANSMIT_CAPACITY];
    quint32 m_ui32TransmitHead;
    quint32 m_ui32TransmitCount;
    NUtilities::CMutexShort m_oTransmitMutex;
    quint8 m_ui8ChunkIndex;
    quint8 m_aui8TxFrame[16];
    bool m_bTransmitBusy;
    bool m_bOpenFailed;
};

} // namespace NSerialStack

#endif
