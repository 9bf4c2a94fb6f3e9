/*
 * Small helpers that reverse a byte run in place and turn zero-terminated or unterminated bytes
 * into text.
 */
#include "utilities/bytes.h"

namespace NUtilities
{

namespace
{

QString latin1UpToZero(const char* a_pcData, int a_iSize)
{
    int iLength = 0;
    // The bound is tested before the byte is read, so data without a zero stays within its size.
    while (iLength < a_iSize && a_pcData[iLength] != '\0')
        ++iLength;
    return QString::fromLatin1(a_pcData, iLength);
}

} // namespace

void reverseBytes(quint8* a_pui8Data, quint32 a_ui32Length)
{
    if (a_pui8Data == nullptr || a_ui32Length < 2)
        return;
    // Swaps pairs from the outside in: of five bytes, 0 and 4 then 1 and 3 change places, and 2
    // stays.
    for (quint32 ui32Front = 0; ui32Front < a_ui32Length / 2; ++ui32Front)
    {
        const quint32 ui32Back = a_ui32Length - 1 - ui32Front;
        const quint8 ui8Byte = a_pui8Data[ui32Front];
        a_pui8Data[ui32Front] = a_pui8Data[ui32Back];
        a_pui8Data[ui32Back] = ui8Byte;
    }
}

QString bytesToString(const QVector<quint8>& a_oBytes)
{
    return latin1UpToZero(reinterpret_cast<const char*>(a_oBytes.constData()), a_oBytes.size());
}

QString bytesToString(const QByteArray& a_oBytes)
{
    return latin1UpToZero(a_oBytes.constData(), a_oBytes.size());
}

} // namespace NUtilities
