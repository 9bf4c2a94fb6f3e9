#include "serial/serial_channel_handler.h"

namespace NSerialMux
{

void CSerialChannelHandler::onData(const quint8* /*a_pui8Data*/, quint32 /*a_ui32Length*/)
{
}

} // namespace NSerialMux
