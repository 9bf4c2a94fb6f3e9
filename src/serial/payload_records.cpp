/*
 * Packs device records into fixed payload layouts and unpacks them again, numbers in big-endian
 * order and fields without padding. Offsets are written out by hand, so each encodeRecord and its
 * decodeRecord must change together, along with the size constant. Nothing checks the buffer: the
 * caller must supply at least that many bytes.
 */
#include "serial/payload_records.h"

#include "utilities/big_endian.h"

#include <cstring>

namespace NDataHandler
{

using NUtilities::readBigEndian;
using NUtilities::writeBigEndian;

void encodeRecord(const TFiringAngle& a_roValue, quint8* a_pui8Out)
{
    writeBigEndian(a_pui8Out, a_roValue.angle);
    // value2 comes before value1 in the payload, the reverse of their order in the struct.
    a_pui8Out[8] = a_roValue.value2;
    a_pui8Out[9] = a_roValue.value1;
}

void decodeRecord(const quint8* a_pui8In, TFiringAngle& a_roValue)
{
    a_roValue.angle = readBigEndian<double>(a_pui8In);
    a_roValue.value2 = a_pui8In[8];
    a_roValue.value1 = a_pui8In[9];
}

void encodeRecord(const TSpeedPoint& a_roValue, quint8* a_pui8Out)
{
    // The number of bytes follows the field's type: the double fills 0 to 7 and the quint32 8 to
    // 11.
    writeBigEndian(a_pui8Out, a_roValue.value);
    writeBigEndian(a_pui8Out + 8, a_roValue.number);
}

void decodeRecord(const quint8* a_pui8In, TSpeedPoint& a_roValue)
{
    a_roValue.value = readBigEndian<double>(a_pui8In);
    a_roValue.number = readBigEndian<quint32>(a_pui8In + 8);
}

void encodeRecord(const TAsoAngle& a_roValue, quint8* a_pui8Out)
{
    writeBigEndian(a_pui8Out, a_roValue.angle);
    a_pui8Out[8] = a_roValue.value8;
    // The 16-bit value sits at an odd offset: 0x1234 puts 0x12 in byte 9 and 0x34 in byte 10.
    writeBigEndian(a_pui8Out + 9, a_roValue.value16);
    a_pui8Out[11] = a_roValue.flag ? 1 : 0;
}

void decodeRecord(const quint8* a_pui8In, TAsoAngle& a_roValue)
{
    a_roValue.angle = readBigEndian<double>(a_pui8In);
    a_roValue.value8 = a_pui8In[8];
    a_roValue.value16 = readBigEndian<quint16>(a_pui8In + 9);
    // Only exactly 1 reads as true; 2 or 0xFF gives false.
    a_roValue.flag = a_pui8In[11] == 1;
}

void encodeRecord(const TTemperatureTimestamp& a_roValue, quint8* a_pui8Out)
{
    writeBigEndian(a_pui8Out, a_roValue.temperature);
    // The timestamp follows the 4-byte float directly, so the payload takes 12 bytes even where
    // the struct in memory is padded.
    writeBigEndian(a_pui8Out + 4, a_roValue.timestamp);
}

void decodeRecord(const quint8* a_pui8In, TTemperatureTimestamp& a_roValue)
{
    a_roValue.temperature = readBigEndian<float>(a_pui8In);
    a_roValue.timestamp = readBigEndian<quint64>(a_pui8In + 4);
}

void encodeRecord(const TErrorListEntry& a_roValue, quint8* a_pui8Out)
{
    writeBigEndian(a_pui8Out, a_roValue.value64);
    writeBigEndian(a_pui8Out + 8, a_roValue.value32);
    std::memcpy(a_pui8Out + 12, a_roValue.text, TErrorListEntry::TEXT_SIZE);
}

void decodeRecord(const quint8* a_pui8In, TErrorListEntry& a_roValue)
{
    a_roValue.value64 = readBigEndian<quint64>(a_pui8In);
    a_roValue.value32 = readBigEndian<quint32>(a_pui8In + 8);
    // A text that fills all 80 bytes arrives without a NUL, so readers must stop at TEXT_SIZE.
    std::memcpy(a_roValue.text, a_pui8In + 12, TErrorListEntry::TEXT_SIZE);
}

void encodeRecord(const TAlarmLogEntry& a_roValue, quint8* a_pui8Out)
{
    // The fields add up to 8 + 1 + 1 + 2 + 20 = 32 bytes.
    writeBigEndian(a_pui8Out, a_roValue.value64);
    a_pui8Out[8] = a_roValue.value8A;
    a_pui8Out[9] = a_roValue.value8B;
    writeBigEndian(a_pui8Out + 10, a_roValue.value16);
    std::memcpy(a_pui8Out + 12, a_roValue.text, TAlarmLogEntry::TEXT_SIZE);
}

void decodeRecord(const quint8* a_pui8In, TAlarmLogEntry& a_roValue)
{
    a_roValue.value64 = readBigEndian<quint64>(a_pui8In);
    a_roValue.value8A = a_pui8In[8];
    a_roValue.value8B = a_pui8In[9];
    a_roValue.value16 = readBigEndian<quint16>(a_pui8In + 10);
    std::memcpy(a_roValue.text, a_pui8In + 12, TAlarmLogEntry::TEXT_SIZE);
}

// The identity and the version carry their own wire form; the sizes here
// are theirs, so the results cannot fail.
void encodeRecord(const CDeviceID& a_roValue, quint8* a_pui8Out)
{
    a_roValue.serialize(a_pui8Out, DEVICE_ID_SIZE);
}

void decodeRecord(const quint8* a_pui8In, CDeviceID& a_roValue)
{
    a_roValue.parse(a_pui8In, DEVICE_ID_SIZE);
}

void encodeRecord(const NFirmware::CVersion& a_roValue, quint8* a_pui8Out)
{
    a_roValue.serialize(a_pui8Out, VERSION_NUMBER_SIZE);
}

void decodeRecord(const quint8* a_pui8In, NFirmware::CVersion& a_roValue)
{
    // CVersion decides the order within these 8 bytes, so a change there changes the payload too.
    a_roValue.parse(a_pui8In, VERSION_NUMBER_SIZE);
}

} // namespace NDataHandler
