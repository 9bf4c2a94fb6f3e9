#ifndef QFT_UTILITIES_BYTES_H
#define QFT_UTILITIES_BYTES_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace NUtilities
{

// Reverses a_ui32Length bytes in place: host-order scalars become the
// big-endian order of the device formats, and back.
void reverseBytes(quint8* a_pui8Data, quint32 a_ui32Length);

// Latin-1 text of the bytes before the first zero byte (all bytes when
// there is none).
QString bytesToString(const QVector<quint8>& a_oBytes);
QString bytesToString(const QByteArray& a_oBytes);

} // namespace NUtilities

#endif
