#ifndef QFT_SERIAL_PAYLOAD_RECORDS_H
#define QFT_SERIAL_PAYLOAD_RECORDS_H

#include "firmware/device_id.h"
#include "firmware/version.h"

#include <QtGlobal>

// Plain device records that a CVariant holds and a data frame carries. A
// default-constructed record is all zeros, so nothing uninitialised can
// reach a device.

struct TFiringAngle
{
    double angle = 0.0;
    quint8 value1 = 0;
    quint8 value2 = 0;
};

struct TSpeedPoint
{
    double value = 0.0;
    quint32 number = 0;
};

struct TAsoAngle
{
    double angle = 0.0;
    quint16 value16 = 0;
    quint8 value8 = 0;
    bool flag = false;
};

struct TTemperatureTimestamp
{
    float temperature = 0.0f;
    quint64 timestamp = 0;
};

struct TErrorListEntry
{
    static constexpr quint32 TEXT_SIZE = 80;

    quint64 value64 = 0;
    quint32 value32 = 0;
    // NUL-terminated when shorter than the field
    char text[TEXT_SIZE] = {};
};

struct TAlarmLogEntry
{
    static constexpr quint32 TEXT_SIZE = 20;

    quint64 value64 = 0;
    quint8 value8A = 0;
    quint8 value8B = 0;
    quint16 value16 = 0;
    // NUL-terminated when shorter than the field
    char text[TEXT_SIZE] = {};
};

namespace NDataHandler
{

// Bytes each value takes in a data frame's payload.
constexpr quint32 FIRING_ANGLE_SIZE = 10;
constexpr quint32 SPEED_POINT_SIZE = 12;
constexpr quint32 ASO_ANGLE_SIZE = 12;
constexpr quint32 TEMPERATURE_TIMESTAMP_SIZE = 12;
constexpr quint32 ERROR_LIST_ENTRY_SIZE = 8 + 4 + TErrorListEntry::TEXT_SIZE;
constexpr quint32 ALARM_LOG_ENTRY_SIZE = 8 + 1 + 1 + 2 + TAlarmLogEntry::TEXT_SIZE;
constexpr quint32 DEVICE_ID_SIZE = 4;
constexpr quint32 VERSION_NUMBER_SIZE = 8;

// Record codecs: encodeRecord writes the record's payload bytes (the size
// constant above) to a_pui8Out; decodeRecord reads every field back.
void encodeRecord(const TFiringAngle& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TFiringAngle& a_roValue);
void encodeRecord(const TSpeedPoint& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TSpeedPoint& a_roValue);
void encodeRecord(const TAsoAngle& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TAsoAngle& a_roValue);
void encodeRecord(const TTemperatureTimestamp& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TTemperatureTimestamp& a_roValue);
void encodeRecord(const TErrorListEntry& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TErrorListEntry& a_roValue);
void encodeRecord(const TAlarmLogEntry& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, TAlarmLogEntry& a_roValue);
void encodeRecord(const CDeviceID& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, CDeviceID& a_roValue);
void encodeRecord(const NFirmware::CVersion& a_roValue, quint8* a_pui8Out);
void decodeRecord(const quint8* a_pui8In, NFirmware::CVersion& a_roValue);

// Payload size of each record type, for generic callers.
template <typename TRecord>
struct TRecordSize;
template <>
struct TRecordSize<TFiringAngle> { static constexpr quint32 VALUE = FIRING_ANGLE_SIZE; };
template <>
struct TRecordSize<TSpeedPoint> { static constexpr quint32 VALUE = SPEED_POINT_SIZE; };
template <>
struct TRecordSize<TAsoAngle> { static constexpr quint32 VALUE = ASO_ANGLE_SIZE; };
template <>
struct TRecordSize<TTemperatureTimestamp> { static constexpr quint32 VALUE = TEMPERATURE_TIMESTAMP_SIZE; };
template <>
struct TRecordSize<TErrorListEntry> { static constexpr quint32 VALUE = ERROR_LIST_ENTRY_SIZE; };
template <>
struct TRecordSize<TAlarmLogEntry> { static constexpr quint32 VALUE = ALARM_LOG_ENTRY_SIZE; };
template <>
struct TRecordSize<CDeviceID> { static constexpr quint32 VALUE = DEVICE_ID_SIZE; };
template <>
struct TRecordSize<NFirmware::CVersion> { static constexpr quint32 VALUE = VERSION_NUMBER_SIZE; };

} // namespace NDataHandler

#endif
