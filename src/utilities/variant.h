#ifndef QFT_UTILITIES_VARIANT_H
#define QFT_UTILITIES_VARIANT_H

#include "firmware/device_id.h"
#include "firmware/version.h"
#include "serial/payload_records.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

class QTextStream;

namespace NDataHandler
{
class CDataFrame;
}

// One device value of the data channel, or no value. Scalars, small records,
// the device identity and the version number are held in place; the
// error-list and alarm-log records and the arrays live on the heap and
// belong to this value alone (copies duplicate them).
//
// Getters check the type: asked for another type than the one held, they
// give a zero value (an empty vector for arrays) and never read the payload
// as something it is not.
class CVariant
{
public:
    enum EType
    {
        E_TYPE_UI8 = 0,
        E_TYPE_I8 = 1,
        E_TYPE_UI16 = 2,
        E_TYPE_I16 = 3,
        E_TYPE_UI32 = 4,
        E_TYPE_I32 = 5,
        E_TYPE_UI64 = 6,
        E_TYPE_I64 = 7,
        E_TYPE_F32 = 8,
        E_TYPE_F64 = 9,
        E_TYPE_FIRINGANGLE = 10,
        E_TYPE_SPEEDPOINT = 11,
        E_TYPE_ERRORLISTENTRY = 12,
        E_TYPE_UI64ARRAY = 13,
        E_TYPE_F64ARRAY = 14,
        E_TYPE_F32ARRAY = 15,
        E_TYPE_UI8ARRAY = 16,
        E_TYPE_UI16ARRAY = 17,
        E_TYPE_UI32ARRAY = 18,
        E_TYPE_ASOANGLE = 19,
        E_TYPE_ALARMLOGENTRY = 20,
        E_TYPE_TEMPERATURE_TIMESTAMP = 21,
        E_TYPE_DEVICE_ID = 22,
        E_TYPE_VERSION_NUMBER = 23,
        E_TYPE_UNKNOWN = 24
    };

    CVariant();
    // Set up as setType does; a_ui32Count only counts for the array types.
    explicit CVariant(EType a_eType, quint32 a_ui32Count = 0);
    CVariant(const CVariant& a_roOther);
    CVariant& operator=(const CVariant& a_roOther);
    ~CVariant();

    EType getType() const;
    // Element count of an array value; 0 for the other types.
    quint32 getCount() const;
    // Nothing at all happens when the type is already a_eType.
    void setType(EType a_eType, quint32 a_ui32Count = 0);
    // As setType, but the payload is set up anew also for the same type.
    void resetType(EType a_eType, quint32 a_ui32Count = 0);
    // Frees the heap payload; the type becomes E_TYPE_UNKNOWN.
    void clear();

    void setUI8(quint8 a_ui8Value);
    quint8 getUI8() const;
    void setI8(qint8 a_i8Value);
    qint8 getI8() const;
    void setUI16(quint16 a_ui16Value);
    quint16 getUI16() const;
    void setI16(qint16 a_i16Value);
    qint16 getI16() const;
    void setUI32(quint32 a_ui32Value);
    quint32 getUI32() const;
    void setI32(qint32 a_i32Value);
    qint32 getI32() const;
    void setUI64(quint64 a_ui64Value);
    quint64 getUI64() const;
    void setI64(qint64 a_i64Value);
    qint64 getI64() const;
    void setF32(float a_fValue);
    float getF32() const;
    void setF64(double a_dValue);
    double getF64() const;

    void setFiringAngle(const TFiringAngle& a_roValue);
    const TFiringAngle& getFiringAngle() const;
    void setSpeedPoint(const TSpeedPoint& a_roValue);
    const TSpeedPoint& getSpeedPoint() const;
    void setErrorListEntry(const TErrorListEntry& a_roValue);
    TErrorListEntry getErrorListEntry() const;
    void setAsoAngle(const TAsoAngle& a_roValue);
    const TAsoAngle& getAsoAngle() const;
    void setAlarmLogEntry(const TAlarmLogEntry& a_roValue);
    TAlarmLogEntry getAlarmLogEntry() const;
    void setTemperatureTimestamp(const TTemperatureTimestamp& a_roValue);
    TTemperatureTimestamp getTemperatureTimestamp() const;
    void setDeviceId(const CDeviceID& a_roValue);
    CDeviceID getDeviceId() const;
    void setVersionNumber(const NFirmware::CVersion& a_roValue);
    NFirmware::CVersion getVersionNumber() const;

    // Array setters end with the count given and their own copy of the
    // elements; a missing element pointer stores zeros.
    void setUI64Array(const quint64* a_pui64Elements, quint32 a_ui32Count);
    void setUI64Array(const QVector<quint64>& a_roElements);
    QVector<quint64> getUI64Array() const;
    void setF64Array(const double* a_pdElements, quint32 a_ui32Count);
    void setF64Array(const QVector<double>& a_roElements);
    QVector<double> getF64Array() const;
    void setF32Array(const float* a_pfElements, quint32 a_ui32Count);
    void setF32Array(const QVector<float>& a_roElements);
    QVector<float> getF32Array() const;
    void setUI8Array(const quint8* a_pui8Elements, quint32 a_ui32Count);
    void setUI8Array(const QVector<quint8>& a_roElements);
    QVector<quint8> getUI8Array() const;
    void setUI16Array(const quint16* a_pui16Elements, quint32 a_ui32Count);
    void setUI16Array(const QVector<quint16>& a_roElements);
    QVector<quint16> getUI16Array() const;
    void setUI32Array(const quint32* a_pui32Elements, quint32 a_ui32Count);
    void setUI32Array(const QVector<quint32>& a_roElements);
    QVector<quint32> getUI32Array() const;

    // Frame coding, from frame offset 3, scalars big-endian. The caller sets
    // the frame's type and tag first. encode refuses (false, frame
    // unchanged) a value whose coded size exceeds the frame's payload;
    // decode refuses (false, value unchanged) a frame too short for the
    // current type and count.
    bool encode(NDataHandler::CDataFrame& a_roFrame) const;
    bool decode(const NDataHandler::CDataFrame& a_roFrame);
    // Payload bytes the value takes in a frame (0 for no value).
    quint32 getCodedSize() const;
    // Largest element count a frame can carry for an array type; 0 for the
    // other types.
    static quint32 maxArrayCount(EType a_eType);
    static bool isArrayType(EType a_eType);

    // Text coding.
    QString toString() const;
    QString encodeToString() const;
    static CVariant decodeFromString(const QString& a_roText);
    static QString encodeTextValue(const QString& a_roText);
    static QString decodeTextValue(const QString& a_roText);
    static QString readTextValueFromStream(QTextStream& a_roIn);
    static QString typeName(int a_iCode);
    QString typeName() const;
    static EType typeFromName(const QString& a_roName);
    static void writeZeros(QTextStream& a_roOut, quint32 a_ui32Count);

private:
    union UValue
    {
        UValue()
            : ui64(0)
        {
        }

        quint8 ui8;
        qint8 i8;
        quint16 ui16;
        qint16 i16;
        quint32 ui32;
        qint32 i32;
        quint64 ui64;
        qint64 i64;
        float f32;
        double f64;
        TFiringAngle oFiringAngle;
        TSpeedPoint oSpeedPoint;
        TAsoAngle oAsoAngle;
        TTemperatureTimestamp oTemperatureTimestamp;
        CDeviceID oDeviceId;
        NFirmware::CVersion oVersionNumber;
        TErrorListEntry* poErrorListEntry;
        TAlarmLogEntry* poAlarmLogEntry;
        QVector<quint64>* poUI64Array;
        QVector<double>* poF64Array;
        QVector<float>* poF32Array;
        QVector<quint8>* poUI8Array;
        QVector<quint16>* poUI16Array;
        QVector<quint32>* poUI32Array;
    };

    void zeroPayload();
    void freeHeap();
    // Sets up a new type's payload: a zeroed record for 12 and 20, no vector
    // and a_ui32Count for the arrays, count 0 for the rest.
    void setUpType(EType a_eType, quint32 a_ui32Count);
    // For the scalar and record setters: another type is replaced by
    // a_eType with count 0; the same type is kept as it is.
    void becomeType(EType a_eType);
    void copyPayloadFrom(const CVariant& a_roOther);

    // Calls a_roVisitor with the union member that holds the vector of the
    // array type a_eType; false, calling nothing, for the other types.
    template <typename TVisitor>
    static bool visitArrayMember(EType a_eType, const TVisitor& a_roVisitor)
    {
        switch (a_eType)
        {
        case E_TYPE_UI64ARRAY:
            a_roVisitor(&UValue::poUI64Array);
            return true;
        case E_TYPE_F64ARRAY:
            a_roVisitor(&UValue::poF64Array);
            return true;
        case E_TYPE_F32ARRAY:
            a_roVisitor(&UValue::poF32Array);
            return true;
        case E_TYPE_UI8ARRAY:
            a_roVisitor(&UValue::poUI8Array);
            return true;
        case E_TYPE_UI16ARRAY:
            a_roVisitor(&UValue::poUI16Array);
            return true;
        case E_TYPE_UI32ARRAY:
            a_roVisitor(&UValue::poUI32Array);
            return true;
        default:
            return false;
        }
    }

    template <typename TRecord>
    void setRecord(EType a_eType, TRecord UValue::*a_pMember, const TRecord& a_roValue);
    template <typename TRecord>
    void setHeapRecord(EType a_eType, TRecord* UValue::*a_pMember, const TRecord& a_roValue);
    template <typename TRecord>
    const TRecord& getRecord(EType a_eType, TRecord UValue::*a_pMember, const TRecord& a_roNone) const;
    template <typename TRecord>
    TRecord getHeapRecord(EType a_eType, TRecord* UValue::*a_pMember) const;

    template <typename TElement>
    void setArray(EType a_eType, QVector<TElement>* UValue::*a_pMember, const TElement* a_ptElements,
        quint32 a_ui32Count);
    template <typename TElement>
    QVector<TElement> getArray(EType a_eType, QVector<TElement>* UValue::*a_pMember) const;

    QString valueText() const;
    // Whether an array value has its vector.
    bool hasVector() const;

    EType m_eType;
    UValue m_uValue;
    quint32 m_ui32Count;
};

#endif
