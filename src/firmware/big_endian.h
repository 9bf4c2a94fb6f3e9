#ifndef QFT_FIRMWARE_BIG_ENDIAN_H
#define QFT_FIRMWARE_BIG_ENDIAN_H

#include <QtGlobal>

namespace NFirmware
{

// Byte by byte, so neither the host's byte order nor alignment matters.
// Callers have checked that the bytes are there.

inline quint16 readBigEndian16(const quint8* a_pui8Data)
{
    return static_cast<quint16>((a_pui8Data[0] << 8) | a_pui8Data[1]);
}

inline quint32 readBigEndian32(const quint8* a_pui8Data)
{
    return (static_cast<quint32>(a_pui8Data[0]) << 24) | (static_cast<quint32>(a_pui8Data[1]) << 16) |
           (static_cast<quint32>(a_pui8Data[2]) << 8) | static_cast<quint32>(a_pui8Data[3]);
}

inline void writeBigEndian16(quint8* a_pui8Buffer, quint16 a_ui16Value)
{
    a_pui8Buffer[0] = static_cast<quint8>(a_ui16Value >> 8);
    a_pui8Buffer[1] = static_cast<quint8>(a_ui16Value);
}

inline void writeBigEndian32(quint8* a_pui8Buffer, quint32 a_ui32Value)
{
    a_pui8Buffer[0] = static_cast<quint8>(a_ui32Value >> 24);
    a_pui8Buffer[1] = static_cast<quint8>(a_ui32Value >> 16);
    a_pui8Buffer[2] = static_cast<quint8>(a_ui32Value >> 8);
    a_pui8Buffer[3] = static_cast<quint8>(a_ui32Value);
}

} // namespace NFirmware

#endif
