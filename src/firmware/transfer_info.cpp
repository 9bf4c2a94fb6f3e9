/*
 * Writes and reads the 8-byte transfer-info record and recognises one by its magic. The magic is
 * not stored in the object: serialize adds it and parse only reports whether it was there.
 */
#include "firmware/transfer_info.h"

#include "utilities/big_endian.h"

namespace NFirmware
{

CTransferInfo::CTransferInfo(quint16 a_ui16BlockSize, quint8 a_ui8Reserved, quint8 a_ui8BaudRateIndex)
    : blockSize(a_ui16BlockSize), reserved(a_ui8Reserved), baudRateIndex(a_ui8BaudRateIndex)
{
}

quint32 CTransferInfo::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    if (a_ui8Size != TRANSFER_INFO_SIZE)
        return 2;
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer, MAGIC);
    // A block size of 256 travels as the bytes 01 00 at offsets 4 and 5.
    NUtilities::writeBigEndian<quint16>(a_pui8Buffer + 4, blockSize);
    a_pui8Buffer[6] = reserved;
    a_pui8Buffer[7] = baudRateIndex;
    return 1;
}

quint32 CTransferInfo::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size != TRANSFER_INFO_SIZE)
        return 2;
    blockSize = NUtilities::readBigEndian<quint16>(a_pui8Data + 4);
    reserved = a_pui8Data[6];
    baudRateIndex = a_pui8Data[7];
    // The magic is tested last, so a result of 3 means the old fields have already been replaced.
    return (NUtilities::readBigEndian<quint32>(a_pui8Data) == MAGIC) ? 1 : 3;
}

// Gives the same codes as parse but changes no object, so data can be tested before it is taken
// over.
quint32 CTransferInfo::isTransferInfo(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size != TRANSFER_INFO_SIZE)
        return 2;
    return (NUtilities::readBigEndian<quint32>(a_pui8Data) == MAGIC) ? 1 : 3;
}

} // namespace NFirmware
