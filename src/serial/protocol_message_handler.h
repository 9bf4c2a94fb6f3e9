#ifndef QFT_SERIAL_PROTOCOL_MESSAGE_HANDLER_H
#define QFT_SERIAL_PROTOCOL_MESSAGE_HANDLER_H

#include <QtGlobal>

namespace NSerialStack
{

class CSerialMessage;

enum EConnection : quint32
{
    E_CONNECTION_ESTABLISHED = 0,
    E_CONNECTION_CLOSED = 1,
    E_CONNECTION_FAILED = 2,  // the own connection request got no answer
    E_CONNECTION_TIMEOUT = 3  // the peer fell silent
};

// The layer above the protocol stack.
class ISerialProtocolMessageHandler
{
public:
    virtual ~ISerialProtocolMessageHandler() = default;
    // A data message arrived; the handler owns it now and must release it.
    virtual void onMessage(CSerialMessage* a_poMessage) = 0;
    // One of EConnection.
    virtual void onStateChanged(quint32 a_ui32State) = 0;
};

} // namespace NSerialStack

#endif
