/*
 * Runs the link protocol between a serial driver and one message handler: handshake, heartbeat,
 * acknowledged sending and assembly of received messages. Frames enter through
 * handleReceivedFrame(), which checks and assembles them, answers or consumes acknowledgements and
 * passes the result to deliver() or handleCommand(). Outgoing messages pass through sendMessage();
 * those that want an acknowledgement go out one at a time and the others wait in m_oTxQueue.
 * m_oMutex guards the queue, the outstanding number and the filling of the reused command
 * messages. Expired time limits end in closeConnection().
 */
#include "serial/serial_protocol_stack.h"

#include "utilities/os_wrapper.h"

#include <cstring>

namespace NSerialStack
{

CSerialProtocolStack& CSerialProtocolStack::instance()
{
    static CSerialProtocolStack s_oStack;
    return s_oStack;
}

CSerialProtocolStack::CSerialProtocolStack()
    : m_poRxMessage(nullptr)
    , m_ui8OwnBaudMask(E_BAUDRATE_9600)
    , m_ui32LinkState(E_LINKSTATE_CLOSED)
    , m_bConnected(false)
    , m_poHandler(nullptr)
    , m_poDriver(nullptr)
    , m_ui8Outstanding(NO_OUTSTANDING)
    , m_oLocalPool(m_aoRxShort, RX_SHORT_COUNT, m_aoRxLong, RX_LONG_COUNT)
{
}

// Zeroes the payload, so callers must add their own fields afterwards. Byte 1 has to be 1, or the
// receiving handleCommand() refuses a request or response. With NARQ the command bypasses the
// transmit queue and starts no acknowledgement timer.
void CSerialProtocolStack::prepareCommand(CSerialMessage& a_roMessage, quint8 a_ui8Command)
{
    a_roMessage.setMessageClass(E_MESSAGECLASS_CMD);
    a_roMessage.setAckType(E_ACKTYPE_NARQ);
    quint8* pui8Payload = a_roMessage.getPayload();
    std::memset(pui8Payload, 0, FRAME_PAYLOAD_SIZE);
    pui8Payload[0] = a_ui8Command;
    pui8Payload[1] = 1;
}

quint32 CSerialProtocolStack::sendCommand(CSerialMessage& a_roMessage, quint8 a_ui8Command, const wchar_t* a_pwcInUseText)
{
    // The in-use test and the refill belong under one lock; otherwise two threads could both find
    // the message free and overwrite each other's command. sendMessage() does not take the lock
    // again, as commands are NARQ.
    m_oMutex.lock();
    if (a_roMessage.isInUse())
    {
        m_oMutex.unlock();
        NUtilities::debugOutput(a_pwcInUseText);
        return E_STACKRESULT_FAILED;
    }
    prepareCommand(a_roMessage, a_ui8Command);
    const quint32 ui32Result = sendMessage(&a_roMessage);
    m_oMutex.unlock();
    return ui32Result;
}

// E_STACKRESULT_DONE means only that the driver took the request. The link is up when the response
// arrives and E_CONNECTION_ESTABLISHED is notified.
quint32 CSerialProtocolStack::establishConnection()
{
    ISerialDriver* poDriver = m_poDriver.load();
    m_oMutex.lock();
    if (m_oCommandMessage.isInUse())
    {
        m_oMutex.unlock();
        NUtilities::debugOutput(L"CSerialProtocolStack::establishConnection: Tx message is in use.");
        return E_STACKRESULT_FAILED;
    }
    if (poDriver == nullptr)
    {
        m_oMutex.unlock();
        return E_STACKRESULT_FAILED;
    }
    prepareCommand(m_oCommandMessage, E_COMMAND_CONN_REQUEST);
    // Offers this side's rates as a bit mask; the peer combines it with its own and names its
    // choice in the response.
    m_oCommandMessage.getPayload()[4] = m_ui8OwnBaudMask.load();
    // The limit runs before the request leaves: an answer that comes at
    // once must find a timer to stop, not one started after it.
    poDriver->startTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT, HANDSHAKE_PARAMETER);
    const quint32 ui32Result = sendMessage(&m_oCommandMessage);
    if (ui32Result != E_STACKRESULT_DONE)
        poDriver->stopTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT);
    m_oMutex.unlock();
    return ui32Result;
}

// Closes this side even when the disconnect command could not be sent. The result speaks only of
// that command.
quint32 CSerialProtocolStack::closeConnection()
{
    const quint32 ui32Result = sendCommand(m_oCommandMessage, E_COMMAND_DISCONNECT,
                                           L"CSerialProtocolStack::closeConnection: Tx message is in use.");
    tearDown();
    notify(E_CONNECTION_CLOSED);
    return ui32Result;
}

void CSerialProtocolStack::tearDown()
{
    // From here on deliver() releases incoming messages instead of passing them on.
    m_ui32LinkState.store(E_LINKSTATE_CLOSED);
    ISerialDriver* poDriver = m_poDriver.load();
    if (poDriver != nullptr)
    {
        poDriver->stopTimer(E_TIMERID_HEARTBEAT_TRIGGER);
        poDriver->stopTimer(E_TIMERID_HEARTBEAT_TIMEOUT);
        poDriver->stopTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT);
        // The disconnect still leaves at the old rate: the driver switches
        // only once nothing is being written.
        poDriver->setBaudrate(E_BAUDRATE_9600);
    }
    // The flag falls under the same lock as the flush. sendMessage() tests it under this lock
    // before queueing, so no message can slip into the queue after it was emptied and wait there
    // for an acknowledgement that will not come.
    m_oMutex.lock();
    m_bConnected.store(false);
    flushTransmitQueue();
    m_oMutex.unlock();
}

// The caller holds m_oMutex. The outstanding message is not in the queue, so it is not released
// here; only its number is forgotten.
void CSerialProtocolStack::flushTransmitQueue()
{
    m_ui8Outstanding = NO_OUTSTANDING;
    while (!m_oTxQueue.isEmpty())
    {
        CSerialMessage* poMessage = m_oTxQueue.front();
        m_oTxQueue.pop();
        if (poMessage != nullptr)
            poMessage->release();
    }
}

// On success the driver or the queue holds the message; on failure it has been released, unless it
// still waits in the driver's list. Callers must therefore not release it themselves. For an ARQ
// message success does not mean that it was acknowledged, or even sent yet.
quint32 CSerialProtocolStack::sendMessage(CSerialMessage* a_poMessage)
{
    if (a_poMessage == nullptr)
        return E_STACKRESULT_FAILED;
    ISerialDriver* poDriver = m_poDriver.load();
    if (poDriver == nullptr)
    {
        a_poMessage->release();
        return E_STACKRESULT_FAILED;
    }

    if (a_poMessage->getAckType() != E_ACKTYPE_ARQ)
    {
        if (poDriver->sendMessage(a_poMessage))
            return E_STACKRESULT_DONE;
        // Refused by a closing driver: back to its pool, or the pool
        // drains. One refused because it is already queued stays queued.
        if (!a_poMessage->isInUse())
            a_poMessage->release();
        return E_STACKRESULT_FAILED;
    }

    quint32 ui32Result = E_STACKRESULT_FAILED;
    m_oMutex.lock();
    // One ARQ message is under way at a time. If A goes out as number 5, B and C are queued
    // without numbers, and the acknowledgement of 5 sends B. Queueing needs a live link, because
    // an acknowledgement or the teardown is what empties the queue again.
    if (m_ui8Outstanding == NO_OUTSTANDING)
    {
        if (transmitOutstanding(a_poMessage))
            ui32Result = E_STACKRESULT_DONE;
    }
    else if (m_bConnected.load() && m_oTxQueue.push(a_poMessage))
    {
        ui32Result = E_STACKRESULT_DONE;
    }
    else
    {
        a_poMessage->release();
    }
    m_oMutex.unlock();
    return ui32Result;
}

bool CSerialProtocolStack::transmitOutstanding(CSerialMessage* a_poMessage)
{
    ISerialDriver* poDriver = m_poDriver.load();
    // The caller holds m_oMutex. The number is drawn now rather than in serializeFrame(), because
    // it must be known for comparison with the answer; an early acknowledgement on another thread
    // waits for the lock.
    m_ui8Outstanding = a_poMessage->assignSequenceNumber();
    if (poDriver == nullptr || !poDriver->sendMessage(a_poMessage))
    {
        m_ui8Outstanding = NO_OUTSTANDING;
        if (!a_poMessage->isInUse())
            a_poMessage->release();
        return false;
    }
    // The parameter carries the sequence number, whereas the handshake starts the same timer with
    // HANDSHAKE_PARAMETER. The time-out handler tells the two uses apart by it.
    poDriver->startTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT, m_ui8Outstanding);
    return true;
}

void CSerialProtocolStack::handleAcknowledgement(quint8 a_ui8Number)
{
    m_oMutex.lock();
    // A late or repeated acknowledgement matches nothing and leaves the timer and the queue alone.
    if (m_ui8Outstanding != NO_OUTSTANDING && a_ui8Number == m_ui8Outstanding)
    {
        ISerialDriver* poDriver = m_poDriver.load();
        if (poDriver != nullptr)
            poDriver->stopTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT);
        m_ui8Outstanding = NO_OUTSTANDING;
        // Goes on until the driver accepts a message. Stopping at a refused one would strand the
        // rest, since no acknowledgement would come to restart the queue.
        while (!m_oTxQueue.isEmpty())
        {
            CSerialMessage* poNext = m_oTxQueue.front();
            m_oTxQueue.pop();
            if (poNext != nullptr && transmitOutstanding(poNext))
                break;
        }
    }
    m_oMutex.unlock();
}

void CSerialProtocolStack::sendAcknowledgement(quint8 a_ui8Number)
{
    // The single acknowledgement message must not get a new number while the driver still has to
    // write it; in that case the new acknowledgement is dropped.
    if (m_oAckMessage.isInUse())
    {
        NUtilities::debugOutput(L"Ack message is in use.");
        return;
    }
    m_oAckMessage.setMessageClass(E_MESSAGECLASS_CMD);
    m_oAckMessage.setAckType(E_ACKTYPE_ACK);
    std::memset(m_oAckMessage.getPayload(), 0, FRAME_PAYLOAD_SIZE);
    // Also marks the number as assigned, so that serializeFrame() keeps the peer's number instead
    // of drawing one.
    m_oAckMessage.setSequenceNumber(a_ui8Number);
    sendMessage(&m_oAckMessage);
}

// Ownership passes to the handler, which has to release the message. With the link closed, no
// handler, or an ACK or NACK type, it is released here.
void CSerialProtocolStack::deliver(CSerialMessage* a_poMessage)
{
    ISerialProtocolMessageHandler* poHandler = m_poHandler.load();
    const quint32 ui32AckType = a_poMessage->getAckType();
    if (m_ui32LinkState.load() != E_LINKSTATE_CLOSED && poHandler != nullptr
        && (ui32AckType == E_ACKTYPE_NARQ || ui32AckType == E_ACKTYPE_ARQ))
        poHandler->onMessage(a_poMessage);
    else
        a_poMessage->release();
}

quint32 CSerialProtocolStack::handleReceivedFrame(const quint8* a_pui8Frame, bool a_bRetried)
{
    if (a_pui8Frame == nullptr)
        return E_STACKRESULT_FAILED;
    if (CSerialMessage::checkFrameCrc(a_pui8Frame) != 0)
        return E_FRAMERESULT_CRC_MISMATCH;

    const bool bCommand = CSerialMessage::messageClassOfFrame(a_pui8Frame) == E_MESSAGECLASS_CMD;
    // Commands have a message of their own, so one arriving between the chunks of a long message
    // does not disturb the assembly.
    CSerialMessage* poMessage = &m_oRxCommand;
    if (!bCommand)
    {
        // Stays set between calls while a long message is incomplete; a new one is allocated only
        // when none is being assembled.
        if (m_poRxMessage == nullptr)
            m_poRxMessage = m_oLocalPool.allocateForFrame(a_pui8Frame);
        if (m_poRxMessage == nullptr)
            return E_STACKRESULT_NO_BUFFER;
        poMessage = m_poRxMessage;
    }

    const quint32 ui32Result = poMessage->deserializeFrame(a_pui8Frame);
    // Results from 2 upwards are errors; 0 and 1 are MORE and COMPLETE. An error in a data frame
    // also discards the chunks gathered so far.
    if (ui32Result >= E_FRAMERESULT_BAD_ARGUMENT)
    {
        if (!bCommand)
        {
            m_poRxMessage->release();
            m_poRxMessage = nullptr;
        }
        // A new message's frame that met an unfinished one: read it afresh.
        if (ui32Result == E_FRAMERESULT_OTHER_MESSAGE && !a_bRetried)
            return handleReceivedFrame(a_pui8Frame, true);
        return ui32Result;
    }

    ISerialDriver* poDriver = m_poDriver.load();
    // On a link the peer opened, each accepted frame, even a single chunk, restarts the limit. On
    // a link opened by this side only a heartbeat command does so after the start.
    if (m_ui32LinkState.load() == E_LINKSTATE_OPENED_BY_PEER && poDriver != nullptr)
        poDriver->startTimer(E_TIMERID_HEARTBEAT_TIMEOUT, 0);
    if (ui32Result == E_FRAMERESULT_MORE)
        return E_STACKRESULT_DONE;

    // For a long message this is the header of the frame that completed it, so the whole message
    // gets one acknowledgement, not one for each chunk.
    const quint8 ui8AckType = a_pui8Frame[1] & 0x30u;
    const quint8 ui8Number = a_pui8Frame[1] & 0x0Fu;
    if (ui8AckType == E_ACKTYPE_ACK)
        handleAcknowledgement(ui8Number);
    else if (ui8AckType == E_ACKTYPE_ARQ)
        sendAcknowledgement(ui8Number);

    if (!bCommand)
    {
        // Cleared before delivery, because the handler may release the message at once and the
        // next data frame must start a new one.
        m_poRxMessage = nullptr;
        deliver(poMessage);
        return E_STACKRESULT_DELIVERED;
    }
    // An acknowledgement's zero payload reads as command 0: result
    // E_STACKRESULT_FAILED.
    return handleCommand(&m_oRxCommand);
}

void CSerialProtocolStack::openLink(quint32 a_ui32State, quint8 a_ui8Rate)
{
    m_ui32LinkState.store(a_ui32State);
    ISerialDriver* poDriver = m_poDriver.load();
    if (poDriver != nullptr)
    {
        poDriver->setBaudrate(a_ui8Rate);
        poDriver->startTimer(E_TIMERID_HEARTBEAT_TIMEOUT, 0);
        poDriver->startTimer(E_TIMERID_HEARTBEAT_TRIGGER, 0);
    }
    // Set before the notice, so that a handler reacting to it can already queue ARQ messages.
    m_bConnected.store(true);
    notify(E_CONNECTION_ESTABLISHED);
}

quint32 CSerialProtocolStack::sendConnectionResponse(quint8 a_ui8Rate)
{
    m_oMutex.lock();
    if (m_oCommandMessage.isInUse())
    {
        m_oMutex.unlock();
        NUtilities::debugOutput(L"Tx command message is in use.");
        return E_STACKRESULT_FAILED;
    }
    prepareCommand(m_oCommandMessage, E_COMMAND_CONN_RESPONSE);
    quint8* pui8Payload = m_oCommandMessage.getPayload();
    pui8Payload[4] = 0;
    // Byte 5 is where handleCommand() on the other side looks for the rate. Byte 6 repeats this
    // side's whole mask.
    pui8Payload[5] = a_ui8Rate;
    pui8Payload[6] = m_ui8OwnBaudMask.load();
    pui8Payload[7] = 2;
    const quint32 ui32Result = sendMessage(&m_oCommandMessage);
    m_oMutex.unlock();
    return ui32Result;
}

quint32 CSerialProtocolStack::handleCommand(CSerialMessage* a_poCommand)
{
    if (a_poCommand == nullptr)
        return E_STACKRESULT_FAILED;
    const quint8* pui8Payload = a_poCommand->getPayload();
    ISerialDriver* poDriver = m_poDriver.load();
    switch (pui8Payload[0])
    {
    case E_COMMAND_CONN_RESPONSE:
    {
        // The rate is taken as named, even beyond the own mask.
        const quint8 ui8Rate = highestRateBit(pui8Payload[5]);
        if (pui8Payload[1] != 1 || ui8Rate == 0)
            return E_STACKRESULT_FAILED;
        if (poDriver != nullptr)
            poDriver->stopTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT);
        openLink(E_LINKSTATE_OPENED_BY_SELF, ui8Rate);
        return E_STACKRESULT_DONE;
    }
    case E_COMMAND_CONN_REQUEST:
    {
        // Only rates known to both sides remain: an offer of 0x07 against an own mask of 0x03
        // leaves 0x03 to choose from. With nothing in common the request fails and no response is
        // sent.
        const quint8 ui8Rate = highestRateBit(static_cast<quint8>(pui8Payload[4] & m_ui8OwnBaudMask.load()));
        if (pui8Payload[1] != 1 || ui8Rate == 0)
            return E_STACKRESULT_FAILED;
        // The response is handed to the driver before openLink() asks for the new rate, because
        // the peer changes its own rate only on reading it. If it cannot be sent, the link stays
        // as it was.
        const quint32 ui32Result = sendConnectionResponse(ui8Rate);
        if (ui32Result != E_STACKRESULT_DONE)
            return ui32Result;
        // The link the peer opened ends this side's own attempt: its time
        // limit must not tear the new link down. Timer 2 belongs to the
        // handshake exactly when no acknowledgement is awaited.
        m_oMutex.lock();
        if (m_ui8Outstanding == NO_OUTSTANDING && poDriver != nullptr)
            poDriver->stopTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT);
        m_oMutex.unlock();
        openLink(E_LINKSTATE_OPENED_BY_PEER, ui8Rate);
        return E_STACKRESULT_DONE;
    }
    case E_COMMAND_DISCONNECT:
        // A repeated disconnect, or one that crosses this side's own closing, brings no second
        // closing notice.
        if (!m_bConnected.load())
            return E_STACKRESULT_DONE;
        tearDown();
        notify(E_CONNECTION_CLOSED);
        return E_STACKRESULT_DONE;
    case E_COMMAND_HEARTBEAT:
        // Restarts the limit whichever side opened the link.
        if (poDriver != nullptr)
            poDriver->startTimer(E_TIMERID_HEARTBEAT_TIMEOUT, 0);
        return E_STACKRESULT_DONE;
    default:
        return E_STACKRESULT_FAILED;
    }
}

quint32 CSerialProtocolStack::handleHeartbeatTrigger(quint8 /*a_ui8Parameter*/)
{
    m_oMutex.lock();
    // The previous heartbeat still waits in the driver, so this one is skipped. Having its own
    // message, a heartbeat is not held up by a command in transmission.
    if (m_oHeartbeatMessage.isInUse())
    {
        m_oMutex.unlock();
        NUtilities::debugOutput(L"Heartbeat message is in use.");
        return E_STACKRESULT_FAILED;
    }
    prepareCommand(m_oHeartbeatMessage, E_COMMAND_HEARTBEAT);
    const quint32 ui32Result = sendMessage(&m_oHeartbeatMessage);
    m_oMutex.unlock();
    if (ui32Result != E_STACKRESULT_DONE)
    {
        NUtilities::debugOutput(L"SerialProtocolStack::handleHeartbeatTrigger: ERROR occured during transmit\n");
        return E_STACKRESULT_FAILED;
    }
    return E_STACKRESULT_DONE;
}

quint32 CSerialProtocolStack::handleHeartbeatTimeout(quint8 /*a_ui8Parameter*/)
{
    // The handler hears of the time-out first and then of the closing, which closeConnection()
    // notifies. The result is a failure whatever became of the disconnect command.
    notify(E_CONNECTION_TIMEOUT);
    closeConnection();
    return E_STACKRESULT_FAILED;
}

quint32 CSerialProtocolStack::handleAcknowledgeTimeout(quint8 a_ui8Parameter)
{
    // The failure must be notified before the closing: the multiplexer notes the first and reports
    // it on the second. A missing acknowledgement on an open link brings only the closing notice.
    if (a_ui8Parameter == HANDSHAKE_PARAMETER)
        notify(E_CONNECTION_FAILED);
    // No retransmission: a missing answer ends the link.
    return closeConnection();
}

void CSerialProtocolStack::notify(quint32 a_ui32State)
{
    // Loaded once, so that the pointer tested is the pointer called. The callers in this class
    // have released m_oMutex by now, which lets the handler send from within the call.
    ISerialProtocolMessageHandler* poHandler = m_poHandler.load();
    if (poHandler != nullptr)
        poHandler->onStateChanged(a_ui32State);
}

} // namespace NSerialStack
