#ifndef QFT_TESTS_SERIAL_RECORDING_DRIVER_H
#define QFT_TESTS_SERIAL_RECORDING_DRIVER_H

#include "serial/protocol_message_handler.h"
#include "serial/serial_driver.h"
#include "serial/serial_message.h"

#include "serialsim/link_frame.h"

#include <mutex>
#include <vector>

namespace NSerialTest
{

using NSerialSim::TFrame;

// A driver that writes nothing: it records every call, in order, with the
// frames each sent message became. By default a message is "written" at
// once (serialised and released, as the real driver does after its last
// frame); with holdMessages() it stays queued and in use until
// writeHeld().
class CRecordingDriver : public NSerialStack::ISerialDriver
{
public:
    enum EKind
    {
        E_SEND,
        E_REFUSED,
        E_BAUD,
        E_START,
        E_STOP
    };

    struct SCall
    {
        EKind m_eKind;
        quint32 m_ui32Value;     // baud code or timer id
        quint32 m_ui32Parameter; // timer parameter
        std::vector<TFrame> m_oFrames;
    };

    bool sendMessage(NSerialStack::CSerialMessage* a_poMessage) override;
    quint32 setBaudrate(quint32 a_ui32Code) override;
    quint32 startTimer(quint32 a_ui32Id, quint32 a_ui32Parameter) override;
    quint32 stopTimer(quint32 a_ui32Id) override;

    void refuseMessages(bool a_bRefuse) { m_bRefuse = a_bRefuse; }
    void holdMessages(bool a_bHold) { m_bHold = a_bHold; }
    void writeHeld();

    std::vector<SCall> calls() const;
    void clear();
    // Every frame written, in order.
    std::vector<TFrame> frames() const;
    bool isTimerRunning(quint32 a_ui32Id) const;
    quint32 timerParameter(quint32 a_ui32Id) const;
    // The last rate code set; 0 when none.
    quint32 lastBaudrate() const;
    std::size_t indexOf(EKind a_eKind, quint32 a_ui32Value) const;

private:
    std::vector<TFrame> write(NSerialStack::CSerialMessage* a_poMessage);

    mutable std::recursive_mutex m_oMutex;
    std::vector<SCall> m_oCalls;
    std::vector<NSerialStack::CSerialMessage*> m_oHeld;
    bool m_bRefuse = false;
    bool m_bHold = false;
};

// Records what the stack passes up; releases each message after copying
// it unless told to keep them.
class CRecordingHandler : public NSerialStack::ISerialProtocolMessageHandler
{
public:
    struct SMessage
    {
        quint32 m_ui32Class;
        quint32 m_ui32AckType;
        quint16 m_ui16Length;
        std::vector<quint8> m_oPayload;
    };

    void onMessage(NSerialStack::CSerialMessage* a_poMessage) override;
    void onStateChanged(quint32 a_ui32State) override;

    void keepMessages(bool a_bKeep) { m_bKeep = a_bKeep; }
    void releaseKept();

    std::vector<SMessage> messages() const;
    std::vector<quint32> states() const;
    void clear();

private:
    mutable std::mutex m_oMutex;
    std::vector<SMessage> m_oMessages;
    std::vector<quint32> m_oStates;
    std::vector<NSerialStack::CSerialMessage*> m_oKept;
    bool m_bKeep = false;
};

} // namespace NSerialTest

#endif
