/*
 * Shares one protocol stack among the channel handlers. Outgoing data gets its channel number as
 * first payload byte in send() and goes to the stack in a pooled message; incoming messages lose
 * that byte in onMessage(), reach the handler and are released. State changes from the stack
 * become handler calls, flags and signals. m_oMutex guards the handler table and is held during
 * handler calls, while the flags are atomics that can be read without it.
 */
#include "serial/serial_mux.h"

#include "serial/message_pool.h"
#include "serial/serial_protocol_stack.h"

#include <cstdio>
#include <cstring>

namespace NSerialMux
{

using NSerialStack::CSerialMessage;

CSerialMux& CSerialMux::instance()
{
    static CSerialMux s_oMux;
    return s_oMux;
}

// Starts as closing: until attachToStack() state changes are ignored and messages are released
// undelivered.
CSerialMux::CSerialMux()
    : QObject(nullptr)
    , m_apoHandlers {}
    , m_bConnected(false)
    , m_bConnectFailurePending(false)
    , m_bConnectFailed(false)
    , m_bClosing(true)
{
}

bool CSerialMux::init()
{
    return true;
}

bool CSerialMux::attachToStack()
{
    NSerialStack::CSerialProtocolStack::instance().setMessageHandler(this);
    m_bClosing.store(false);
    return true;
}

bool CSerialMux::send(quint8 a_ui8Channel, const quint8* a_pui8Data, quint16 a_ui16Length, bool a_bAcknowledged)
{
    if (!m_bConnected.load())
        return false;
    if (a_pui8Data == nullptr && a_ui16Length != 0)
        return false;
    // One byte more for the channel, so at most 124 data bytes fit. The sum is taken in 32 bits:
    // in 16 bits a length of 65535 would wrap to 0 and pass the check.
    const quint32 ui32Total = static_cast<quint32>(a_ui16Length) + 1u;
    if (ui32Total > NSerialStack::LONG_PAYLOAD_SIZE)
        return false;
    CSerialMessage* poMessage = NSerialStack::CMessagePool::instance().allocate(static_cast<quint16>(ui32Total));
    if (poMessage == nullptr)
        return false;

    // The capacity of the message actually handed out decides the class, because the class tells
    // the receiver which frame layout to expect.
    const bool bLong = poMessage->getMaxLength() == NSerialStack::LONG_PAYLOAD_SIZE;
    poMessage->setMessageClass(bLong ? NSerialStack::E_MESSAGECLASS_LDAT : NSerialStack::E_MESSAGECLASS_DATA);
    poMessage->setAckType(a_bAcknowledged ? NSerialStack::E_ACKTYPE_ARQ : NSerialStack::E_ACKTYPE_NARQ);
    quint8* pui8Payload = poMessage->getPayload();
    // Pooled messages are reused: what a former message left behind must
    // not go out after this one's data.
    std::memset(pui8Payload, 0, poMessage->getMaxLength());
    pui8Payload[0] = a_ui8Channel;
    // With length 0 the data pointer may be null, which memcpy does not allow even for zero bytes.
    if (a_ui16Length != 0)
        std::memcpy(pui8Payload + 1, a_pui8Data, a_ui16Length);
    // The stack releases what it refuses.
    return NSerialStack::CSerialProtocolStack::instance().sendMessage(poMessage) == NSerialStack::E_STACKRESULT_DONE;
}

void CSerialMux::connectHandlers()
{
    for (CSerialChannelHandler* poHandler : m_apoHandlers)
    {
        if (poHandler != nullptr)
            poHandler->onConnected();
    }
}

void CSerialMux::disconnectHandlers()
{
    for (CSerialChannelHandler* poHandler : m_apoHandlers)
    {
        if (poHandler != nullptr)
            poHandler->onDisconnected();
    }
}

void CSerialMux::setChannelHandler(quint32 a_ui32Channel, CSerialChannelHandler* a_poHandler)
{
    if (a_ui32Channel >= CHANNEL_COUNT)
        return;
    // Held over the whole exchange, so that no data or link notice falls between the old handler's
    // farewell and the new one's start. The new handler is then brought into line with the link,
    // and the isConnected() tests avoid telling a handler what it already knows.
    m_oMutex.lock();
    CSerialChannelHandler* poOld = m_apoHandlers[a_ui32Channel];
    if (poOld != nullptr && poOld->isConnected())
        poOld->onDisconnected();
    m_apoHandlers[a_ui32Channel] = a_poHandler;
    if (a_poHandler != nullptr)
    {
        if (m_bConnected.load() && !a_poHandler->isConnected())
            a_poHandler->onConnected();
        else if (!m_bConnected.load() && a_poHandler->isConnected())
            a_poHandler->onDisconnected();
    }
    m_oMutex.unlock();
}

quint32 CSerialMux::setChannel0Handler(CSerialChannelHandler* a_poHandler)
{
    setChannelHandler(E_CHANNEL_0, a_poHandler);
    return E_CHANNEL_0;
}

quint32 CSerialMux::setDataChannelHandler(CSerialChannelHandler* a_poHandler)
{
    setChannelHandler(E_CHANNEL_DATA, a_poHandler);
    return E_CHANNEL_DATA;
}

quint32 CSerialMux::setChannel2Handler(CSerialChannelHandler* a_poHandler)
{
    setChannelHandler(E_CHANNEL_2, a_poHandler);
    return E_CHANNEL_2;
}

void CSerialMux::clearChannelHandler(quint32 a_ui32Channel)
{
    // Waits for an onData() running on another thread, so the old handler is no longer being
    // called from there when it is dropped. The index is not checked; the callers pass channel
    // constants.
    m_oMutex.lock();
    CSerialChannelHandler* poOld = m_apoHandlers[a_ui32Channel];
    if (poOld != nullptr && poOld->isConnected())
        poOld->onDisconnected();
    m_apoHandlers[a_ui32Channel] = nullptr;
    m_oMutex.unlock();
}

bool CSerialMux::disconnect()
{
    // Set first, so that notices the stack sends from here on are ignored and handlers do not hear
    // of the same closing twice.
    m_bClosing.store(true);
    if (m_bConnected.load())
    {
        m_oMutex.lock();
        disconnectHandlers();
        emit connectionClosed();
        m_bConnected.store(false);
        m_oMutex.unlock();
    }
    return true;
}

void CSerialMux::notifyConnected()
{
    m_oMutex.lock();
    connectHandlers();
    // Raised after the handlers were told, so a thread polling isConnected() finds the channels
    // ready. A send() from inside onConnected() still returns false.
    m_bConnected.store(true);
    m_oMutex.unlock();
    // Emitted with the flag up and the lock released, so a directly connected slot can send at
    // once.
    emit connectionEstablished();
}

void CSerialMux::notifyDisconnected()
{
    m_oMutex.lock();
    disconnectHandlers();
    emit connectionClosed();
    m_bConnected.store(false);
    m_oMutex.unlock();
}

void CSerialMux::notifyConnectFailed()
{
    emit connectFailed();
}

void CSerialMux::onMessage(CSerialMessage* a_poMessage)
{
    if (a_poMessage == nullptr)
        return;
    if (!m_bClosing.load())
    {
        const quint32 ui32Class = a_poMessage->getMessageClass();
        if (ui32Class == NSerialStack::E_MESSAGECLASS_DATA || ui32Class == NSerialStack::E_MESSAGECLASS_LDAT)
        {
            const quint8* pui8Payload = a_poMessage->getPayload();
            // This byte comes from the peer and must be checked against CHANNEL_COUNT before it
            // indexes the table.
            const quint32 ui32Channel = pui8Payload[0];
            m_oMutex.lock();
            // The handler gets the full capacity less the channel byte, not the length sent. Three
            // data bytes in a short message from send() arrive as 11 bytes, the last eight of them
            // zero.
            if (ui32Channel < CHANNEL_COUNT && m_apoHandlers[ui32Channel] != nullptr)
                m_apoHandlers[ui32Channel]->onData(pui8Payload + 1, a_poMessage->getMaxLength() - 1u);
            m_oMutex.unlock();
        }
        else
        {
            std::printf("unhandled message type %08X", static_cast<unsigned>(ui32Class));
            std::fflush(stdout);
        }
    }
    // Delivered, ignored or unhandled, the message ends here, so a handler must copy what it wants
    // to keep.
    a_poMessage->release();
}

void CSerialMux::onStateChanged(quint32 a_ui32State)
{
    if (m_bClosing.load())
        return;
    switch (a_ui32State)
    {
    case NSerialStack::E_CONNECTION_ESTABLISHED:
        m_bConnectFailurePending.store(false);
        notifyConnected();
        break;
    case NSerialStack::E_CONNECTION_CLOSED:
    {
        // Reads and clears in one step, so one failure is reported once.
        const bool bFailed = m_bConnectFailurePending.exchange(false);
        // The flags follow the link: a link that came up meanwhile (the
        // device's own request) is closed here too, failure or not.
        if (m_bConnected.load())
            notifyDisconnected();
        if (bFailed)
        {
            // Set before the signal, so a slot that asks hasConnectFailed() sees it. It stays set
            // until clearConnectFailed().
            m_bConnectFailed.store(true);
            notifyConnectFailed();
        }
        break;
    }
    case NSerialStack::E_CONNECTION_FAILED:
        // Only noted here: the stack sends its closing notice after this one, and the failure is
        // reported then.
        m_bConnectFailurePending.store(true);
        break;
    default:
        // A time-out is followed by the closing notice, which does the work.
        break;
    }
}

} // namespace NSerialMux
