#ifndef QFT_FIRMWARE_TRANSFER_INFO_H
#define QFT_FIRMWARE_TRANSFER_INFO_H

#include "firmware/magic_numbers.h"

#include <QtGlobal>

namespace NFirmware
{

// The 8-byte record with which tool and boot program agree on packet size
// and baud rate: "QXTI", block size (2 bytes, big-endian), reserved, baud
// rate index (0 2400, 1 9600, 2 19200, 3 38400, 4 57600, 5 115200 baud).
class CTransferInfo
{
public:
    static constexpr quint32 MAGIC = MAGIC_QXTI;

    CTransferInfo(quint16 a_ui16BlockSize = 0, quint8 a_ui8Reserved = 0, quint8 a_ui8BaudRateIndex = 0);

    // 1 done; 2 when a_ui8Size is not 8 (nothing written).
    quint32 serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const;
    // 2 when a_ui8Size is not 8 (nothing read); otherwise the three fields
    // are taken over and the result is 1 for the magic "QXTI", 3 for any
    // other.
    quint32 parse(const quint8* a_pui8Data, quint8 a_ui8Size);
    // 1, or 2 for a wrong size, 3 for a wrong magic.
    static quint32 isTransferInfo(const quint8* a_pui8Data, quint8 a_ui8Size);

    quint16 getBlockSize() const { return blockSize; }
    void setBlockSize(quint16 a_ui16Value) { blockSize = a_ui16Value; }
    quint8 getReserved() const { return reserved; }
    void setReserved(quint8 a_ui8Value) { reserved = a_ui8Value; }
    quint8 getBaudRateIndex() const { return baudRateIndex; }
    void setBaudRateIndex(quint8 a_ui8Value) { baudRateIndex = a_ui8Value; }

private:
    quint16 blockSize;
    quint8 reserved;
    quint8 baudRateIndex;
};

} // namespace NFirmware

#endif
