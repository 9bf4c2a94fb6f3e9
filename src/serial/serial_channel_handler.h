#ifndef QFT_SERIAL_SERIAL_CHANNEL_HANDLER_H
#define QFT_SERIAL_SERIAL_CHANNEL_HANDLER_H

#include <QtGlobal>

#include <atomic>

namespace NSerialMux
{

// The user of one multiplexer channel. The multiplexer calls all three
// operations with its lock held, on the serial driver thread (and
// onDisconnected also on the thread that closes a link): a handler must
// not wait there for another thread that needs the multiplexer.
class CSerialChannelHandler
{
public:
    CSerialChannelHandler() = default;
    virtual ~CSerialChannelHandler() = default;
    CSerialChannelHandler(const CSerialChannelHandler&) = delete;
    CSerialChannelHandler& operator=(const CSerialChannelHandler&) = delete;

    virtual void onConnected() { m_bConnected.store(true); }
    virtual void onDisconnected() { m_bConnected.store(false); }
    // The channel's data: 11 bytes from a short message, 124 from a long
    // one (the link carries no length; the channel's format marks the end).
    virtual void onData(const quint8* a_pui8Data, quint32 a_ui32Length);

    bool isConnected() const { return m_bConnected.load(); }

private:
    std::atomic<bool> m_bConnected {false};
};

} // namespace NSerialMux

#endif
