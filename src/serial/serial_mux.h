#ifndef QFT_SERIAL_SERIAL_MUX_H
#define QFT_SERIAL_SERIAL_MUX_H

#include "serial/protocol_message_handler.h"
#include "serial/serial_channel_handler.h"
#include "utilities/mutex.h"

#include <QObject>

#include <atomic>

namespace NSerialMux
{

enum EChannel : quint32
{
    E_CHANNEL_0 = 0,
    E_CHANNEL_DATA = 1,
    E_CHANNEL_2 = 2
};

// Three logical channels on the link: payload byte 0 of every data message
// names the channel. The multiplexer is the protocol stack's only message
// handler; it passes channel data to each channel's handler, wraps what
// users send, and turns the link's state changes into handler calls,
// signals and the flags that the connection thread polls.
class CSerialMux : public QObject, public NSerialStack::ISerialProtocolMessageHandler
{
    Q_OBJECT

public:
    static constexpr quint32 CHANNEL_COUNT = 3;

    static CSerialMux& instance();

    // The program has one, through instance(); tests build their own.
    CSerialMux();
    ~CSerialMux() override = default;

    bool init();
    // Becomes the process-wide stack's handler and stops ignoring it.
    bool attachToStack();

    // False when not connected or no pooled message holds length + 1
    // bytes, and also when the stack refused the message.
    bool send(quint8 a_ui8Channel, const quint8* a_pui8Data, quint16 a_ui16Length, bool a_bAcknowledged);

    bool isConnected() const { return m_bConnected.load(); }
    bool hasConnectFailed() const { return m_bConnectFailed.load(); }
    void clearConnectFailed() { m_bConnectFailed.store(false); }

    void setChannelHandler(quint32 a_ui32Channel, CSerialChannelHandler* a_poHandler);
    quint32 setChannel0Handler(CSerialChannelHandler* a_poHandler);
    quint32 setDataChannelHandler(CSerialChannelHandler* a_poHandler);
    quint32 setChannel2Handler(CSerialChannelHandler* a_poHandler);
    void clearChannel0Handler() { clearChannelHandler(E_CHANNEL_0); }
    void clearDataChannelHandler() { clearChannelHandler(E_CHANNEL_DATA); }
    void clearChannel2Handler() { clearChannelHandler(E_CHANNEL_2); }

    // Tells every handler the link is gone and ignores the stack until the
    // next attachToStack.
    bool disconnect();

    void notifyConnected();
    void notifyDisconnected();
    void notifyConnectFailed();

    void onMessage(NSerialStack::CSerialMessage* a_poMessage) override;
    void onStateChanged(quint32 a_ui32State) override;

signals:
    void connectionEstablished();
    void connectionClosed();
    void connectFailed();

private:
    void clearChannelHandler(quint32 a_ui32Channel);
    // Lock held.
    void connectHandlers();
    void disconnectHandlers();

    CSerialChannelHandler* m_apoHandlers[CHANNEL_COUNT];
    std::atomic<bool> m_bConnected;
    std::atomic<bool> m_bConnectFailurePending;
    std::atomic<bool> m_bConnectFailed;
    std::atomic<bool> m_bClosing;
    NUtilities::CMutexLong m_oMutex;
};

} // namespace NSerialMux

#endif
