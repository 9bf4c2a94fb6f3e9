#ifndef QFT_SERIAL_CRC16_H
#define QFT_SERIAL_CRC16_H

#include <QtGlobal>

namespace NSerialStack
{

// The link frames' checksum: CRC-16/ARC (reflected polynomial 0xA001,
// initial value 0, no final XOR). 0 for no bytes.
quint16 crc16(const quint8* a_pui8Data, quint32 a_ui32Length);

} // namespace NSerialStack

#endif
