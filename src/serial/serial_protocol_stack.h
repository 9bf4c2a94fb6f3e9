#ifndef QFT_SERIAL_SERIAL_PROTOCOL_STACK_H
#define QFT_SERIAL_SERIAL_PROTOCOL_STACK_H

#include "serial/message_pool.h"
#include "serial/message_ring.h"
#include "serial/protocol_message_handler.h"
#include "serial/serial_driver.h"
#include "serial/serial_long_message.h"
#include "serial/serial_message.h"
#include "utilities/mutex.h"

#include <atomic>

namespace NSerialStack
{

// Payload byte 0 of a CMD frame.
enum ECommand : quint8
{
    E_COMMAND_CONN_REQUEST = 1,
    E_COMMAND_CONN_RESPONSE = 2,
    E_COMMAND_DISCONNECT = 3,
    E_COMMAND_HEARTBEAT = 4
};

// Results of the link layer's operations. handleReceivedFrame passes the
// EFrameResult of a frame it could not read (3 to 6) on unchanged.
enum EStackResult : quint32
{
    E_STACKRESULT_DONE = 0,
    E_STACKRESULT_DELIVERED = 1, // handleReceivedFrame: a data message went to the handler
    E_STACKRESULT_FAILED = 2,    // refused, not sent, or the link has timed out
    E_STACKRESULT_NO_BUFFER = 7  // no pooled message free for a data frame
};

// Who opened the link (getLinkState).
enum ELinkState : quint32
{
    E_LINKSTATE_CLOSED = 0,
    E_LINKSTATE_OPENED_BY_PEER = 1,
    E_LINKSTATE_OPENED_BY_SELF = 2
};

// The link layer: handshake with rate negotiation, acknowledged sending
// (one message outstanding, the rest queued), heartbeats, disconnect.
//
// Results are EStackResult values. The driver thread runs
// the receive path and the timer handlers; callers' threads open, close and
// send. Notifications are direct calls on the thread that caused them.
class CSerialProtocolStack
{
public:
    static CSerialProtocolStack& instance();

    // The program has one, through instance(); tests build their own.
    CSerialProtocolStack();
    ~CSerialProtocolStack() = default;
    CSerialProtocolStack(const CSerialProtocolStack&) = delete;
    CSerialProtocolStack& operator=(const CSerialProtocolStack&) = delete;

    static constexpr quint8 NO_OUTSTANDING = 0xFF;
    // Timer parameter that marks the handshake's time limit.
    static constexpr quint32 HANDSHAKE_PARAMETER = 127;

    void setMessageHandler(ISerialProtocolMessageHandler* a_poHandler) { m_poHandler.store(a_poHandler); }
    void setDriver(ISerialDriver* a_poDriver) { m_poDriver.store(a_poDriver); }
    ISerialDriver* getDriver() const { return m_poDriver.load(); }
    void setBaudrateMask(quint8 a_ui8Mask) { m_ui8OwnBaudMask.store(a_ui8Mask); }

    // An ELinkState.
    quint32 getLinkState() const { return m_ui32LinkState.load(); }
    bool isConnected() const { return m_bConnected.load(); }

    quint32 establishConnection();
    quint32 closeConnection();
    // Takes the message over: E_STACKRESULT_DONE sent or queued;
    // E_STACKRESULT_FAILED refused, and then the message has been released.
    quint32 sendMessage(CSerialMessage* a_poMessage);

    quint32 handleReceivedFrame(const quint8* a_pui8Frame, bool a_bRetried);
    quint32 handleCommand(CSerialMessage* a_poCommand);

    quint32 handleHeartbeatTrigger(quint8 a_ui8Parameter);
    quint32 handleHeartbeatTimeout(quint8 a_ui8Parameter);
    quint32 handleAcknowledgeTimeout(quint8 a_ui8Parameter);

    // Forgets the outstanding message and releases everything queued.
    // Callers hold the lock.
    void flushTransmitQueue();

private:
    static constexpr quint32 RX_SHORT_COUNT = 3;
    static constexpr quint32 RX_LONG_COUNT = 3;

    // Fills one of the stack's own command messages and hands it over, all
    // under the lock so that two threads cannot fill it at once.
    quint32 sendCommand(CSerialMessage& a_roMessage, quint8 a_ui8Command, const wchar_t* a_pwcInUseText);
    void prepareCommand(CSerialMessage& a_roMessage, quint8 a_ui8Command);
    quint32 sendConnectionResponse(quint8 a_ui8Rate);
    // Hands an acknowledged message to the driver as the outstanding one.
    // Lock held.
    bool transmitOutstanding(CSerialMessage* a_poMessage);
    void handleAcknowledgement(quint8 a_ui8Number);
    void sendAcknowledgement(quint8 a_ui8Number);
    void deliver(CSerialMessage* a_poMessage);
    void openLink(quint32 a_ui32State, quint8 a_ui8Rate);
    void tearDown();
    void notify(quint32 a_ui32State);

    CSerialMessage* m_poRxMessage;
    std::atomic<quint8> m_ui8OwnBaudMask;
    std::atomic<quint32> m_ui32LinkState;
    std::atomic<bool> m_bConnected;
    CSerialMessage m_oRxCommand;
    std::atomic<ISerialProtocolMessageHandler*> m_poHandler;
    std::atomic<ISerialDriver*> m_poDriver;
    NUtilities::CMutexLong m_oMutex;
    CMessageRing m_oTxQueue;
    quint8 m_ui8Outstanding;
    CSerialMessage m_oCommandMessage;
    CSerialMessage m_oAckMessage;
    CSerialMessage m_oHeartbeatMessage;
    CSerialMessage m_aoRxShort[RX_SHORT_COUNT];
    CSerialLongMessage m_aoRxLong[RX_LONG_COUNT];
    CLocalMessagePool m_oLocalPool;
};

} // namespace NSerialStack

#endif
