/*
 * Moves a CVariant's value into and out of the payload of a CDataFrame. Both directions switch on
 * m_eType: scalars pass through a byte buffer in big-endian order, records go to the frame's own
 * setters and getters, and arrays go through a frame method picked by element type. Neither the
 * type nor the count is taken from the frame, so a caller gives the variant both before decode.
 * Array counts are held against maxArrayCount before any data moves.
 */
#include "utilities/variant.h"

#include "serial/data_frame.h"
#include "utilities/big_endian.h"

using NDataHandler::CDataFrame;

namespace
{

// T comes from the union member passed in, so encode has to name the member that fits m_eType: a
// quint16 of 0x0102 goes out as the two bytes 01 02.
template <typename T>
bool encodeScalar(CDataFrame& a_roFrame, T a_tValue)
{
    quint8 aui8Bytes[sizeof(T)];
    NUtilities::writeBigEndian(aui8Bytes, a_tValue);
    return a_roFrame.setPayload(aui8Bytes, sizeof(T));
}

template <typename T>
bool decodeScalar(const CDataFrame& a_roFrame, T& a_rtValue)
{
    quint8 aui8Bytes[sizeof(T)];
    // The target is written only once the frame has delivered the bytes, so a frame that is too
    // short leaves the variant's old value in place.
    if (!a_roFrame.getPayload(aui8Bytes, sizeof(T)))
        return false;
    a_rtValue = NUtilities::readBigEndian<T>(aui8Bytes);
    return true;
}

// An array without a vector goes out as zeros; the count was checked
// against the frame's capacity before.
template <typename TElement>
bool encodeArray(CDataFrame& a_roFrame, const QVector<TElement>& a_roElements,
    bool (CDataFrame::*a_pfSetter)(const TElement*, quint32))
{
    // Pointer and length come from the same vector, so the setter is not told of more elements
    // than there are.
    return (a_roFrame.*a_pfSetter)(a_roElements.constData(), static_cast<quint32>(a_roElements.size()));
}

// a_rpoVector refers to the variant's own union pointer, so a vector made here belongs to the
// variant from then on. TElement ties that pointer and the frame getter to the same element type;
// a mismatched pair does not compile.
template <typename TElement>
bool decodeArray(const CDataFrame& a_roFrame, quint32 a_ui32Count, QVector<TElement>*& a_rpoVector,
    bool (CDataFrame::*a_pfGetter)(TElement*, quint32) const)
{
    // Reading goes into a temporary, so a failed read changes nothing in the variant. decode has
    // limited a_ui32Count before, which bounds this allocation.
    QVector<TElement> oElements(static_cast<int>(a_ui32Count), TElement(0));
    if (!(a_roFrame.*a_pfGetter)(oElements.data(), a_ui32Count))
        return false;
    // After setType an array has a count but no vector yet; the first successful decode makes it.
    // A vector already there is kept and only given new content.
    if (a_rpoVector == nullptr)
        a_rpoVector = new QVector<TElement>(oElements);
    else
        *a_rpoVector = oElements;
    return true;
}

} // namespace

// The limit depends on the element width alone, so types of equal width share a case.
quint32 CVariant::maxArrayCount(EType a_eType)
{
    switch (a_eType)
    {
    case E_TYPE_UI64ARRAY:
    case E_TYPE_F64ARRAY:
        return CDataFrame::maxArrayCount(8);
    case E_TYPE_F32ARRAY:
    case E_TYPE_UI32ARRAY:
        return CDataFrame::maxArrayCount(4);
    case E_TYPE_UI16ARRAY:
        return CDataFrame::maxArrayCount(2);
    case E_TYPE_UI8ARRAY:
        return CDataFrame::maxArrayCount(1);
    default:
        return 0;
    }
}

// Worked out from the type and the count alone, so an array whose vector has not been made yet
// counts in full.
quint32 CVariant::getCodedSize() const
{
    // 64-bit, so a wild count cannot wrap into something that looks small.
    quint64 ui64Size = 0;
    switch (m_eType)
    {
    case E_TYPE_UI8:
    case E_TYPE_I8:
        ui64Size = 1;
        break;
    case E_TYPE_UI16:
    case E_TYPE_I16:
        ui64Size = 2;
        break;
    case E_TYPE_UI32:
    case E_TYPE_I32:
    case E_TYPE_F32:
        ui64Size = 4;
        break;
    case E_TYPE_UI64:
    case E_TYPE_I64:
    case E_TYPE_F64:
        ui64Size = 8;
        break;
    case E_TYPE_FIRINGANGLE:
        ui64Size = NDataHandler::FIRING_ANGLE_SIZE;
        break;
    case E_TYPE_SPEEDPOINT:
        ui64Size = NDataHandler::SPEED_POINT_SIZE;
        break;
    case E_TYPE_ERRORLISTENTRY:
        ui64Size = NDataHandler::ERROR_LIST_ENTRY_SIZE;
        break;
    case E_TYPE_ASOANGLE:
        ui64Size = NDataHandler::ASO_ANGLE_SIZE;
        break;
    case E_TYPE_ALARMLOGENTRY:
        ui64Size = NDataHandler::ALARM_LOG_ENTRY_SIZE;
        break;
    case E_TYPE_TEMPERATURE_TIMESTAMP:
        ui64Size = NDataHandler::TEMPERATURE_TIMESTAMP_SIZE;
        break;
    case E_TYPE_DEVICE_ID:
        ui64Size = NDataHandler::DEVICE_ID_SIZE;
        break;
    case E_TYPE_VERSION_NUMBER:
        ui64Size = NDataHandler::VERSION_NUMBER_SIZE;
        break;
    case E_TYPE_UI64ARRAY:
    case E_TYPE_F64ARRAY:
        // The ull factor makes the product 64-bit: 0x20000001 elements give 0x100000008 bytes,
        // where 32-bit arithmetic would leave just 8.
        ui64Size = 8ull * m_ui32Count;
        break;
    case E_TYPE_F32ARRAY:
    case E_TYPE_UI32ARRAY:
        ui64Size = 4ull * m_ui32Count;
        break;
    case E_TYPE_UI16ARRAY:
        ui64Size = 2ull * m_ui32Count;
        break;
    case E_TYPE_UI8ARRAY:
        ui64Size = m_ui32Count;
        break;
    case E_TYPE_UNKNOWN:
        break;
    }
    // Sizes beyond 32 bits are reported as 0xFFFFFFFF, so a caller comparing against a limit still
    // sees them as too large.
    return ui64Size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<quint32>(ui64Size);
}

bool CVariant::encode(CDataFrame& a_roFrame) const
{
    // Tested before the array is fetched or the frame is touched, so a refused array leaves the
    // frame as it was.
    if (isArrayType(m_eType) && m_ui32Count > maxArrayCount(m_eType))
        return false;
    switch (m_eType)
    {
    case E_TYPE_UI8:
        return encodeScalar(a_roFrame, m_uValue.ui8);
    case E_TYPE_I8:
        return encodeScalar(a_roFrame, m_uValue.i8);
    case E_TYPE_UI16:
        return encodeScalar(a_roFrame, m_uValue.ui16);
    case E_TYPE_I16:
        return encodeScalar(a_roFrame, m_uValue.i16);
    case E_TYPE_UI32:
        return encodeScalar(a_roFrame, m_uValue.ui32);
    case E_TYPE_I32:
        return encodeScalar(a_roFrame, m_uValue.i32);
    case E_TYPE_UI64:
        return encodeScalar(a_roFrame, m_uValue.ui64);
    case E_TYPE_I64:
        return encodeScalar(a_roFrame, m_uValue.i64);
    case E_TYPE_F32:
        return encodeScalar(a_roFrame, m_uValue.f32);
    case E_TYPE_F64:
        return encodeScalar(a_roFrame, m_uValue.f64);
    case E_TYPE_FIRINGANGLE:
        a_roFrame.setFiringAngle(m_uValue.oFiringAngle);
        return true;
    case E_TYPE_SPEEDPOINT:
        a_roFrame.setSpeedPoint(m_uValue.oSpeedPoint);
        return true;
    case E_TYPE_ERRORLISTENTRY:
        // This dereference relies on setUpType having made a record along with the type; the same
        // holds for the alarm-log entry below and for both in decode.
        a_roFrame.setErrorListEntry(*m_uValue.poErrorListEntry);
        return true;
    case E_TYPE_ASOANGLE:
        a_roFrame.setAsoAngle(m_uValue.oAsoAngle);
        return true;
    case E_TYPE_ALARMLOGENTRY:
        a_roFrame.setAlarmLogEntry(*m_uValue.poAlarmLogEntry);
        return true;
    case E_TYPE_TEMPERATURE_TIMESTAMP:
        a_roFrame.setTemperatureTimestamp(m_uValue.oTemperatureTimestamp);
        return true;
    case E_TYPE_DEVICE_ID:
        a_roFrame.setDeviceId(m_uValue.oDeviceId);
        return true;
    case E_TYPE_VERSION_NUMBER:
        a_roFrame.setVersionNumber(m_uValue.oVersionNumber);
        return true;
    case E_TYPE_UI64ARRAY:
        // The getter returns a vector by value; that temporary lives until encodeArray has
        // returned, long enough for the frame to read its elements.
        return encodeArray(a_roFrame, getUI64Array(), &CDataFrame::setUI64Array);
    case E_TYPE_F64ARRAY:
        return encodeArray(a_roFrame, getF64Array(), &CDataFrame::setF64Array);
    case E_TYPE_F32ARRAY:
        return encodeArray(a_roFrame, getF32Array(), &CDataFrame::setF32Array);
    case E_TYPE_UI8ARRAY:
        return encodeArray(a_roFrame, getUI8Array(), &CDataFrame::setUI8Array);
    case E_TYPE_UI16ARRAY:
        return encodeArray(a_roFrame, getUI16Array(), &CDataFrame::setUI16Array);
    case E_TYPE_UI32ARRAY:
        return encodeArray(a_roFrame, getUI32Array(), &CDataFrame::setUI32Array);
    // No value means no payload: the frame stays as it is and this counts as success.
    case E_TYPE_UNKNOWN:
        return true;
    }
    // Reached only if m_eType holds a number outside the enum, as each enumerator returns above.
    return false;
}

// Fills the payload for the type and count already set; neither is changed. A variant set up as
// E_TYPE_UI16ARRAY with count 3 therefore takes three elements, whatever else the frame holds.
bool CVariant::decode(const CDataFrame& a_roFrame)
{
    // Keeps a wild count from reaching decodeArray, which allocates that many elements before it
    // asks the frame.
    if (isArrayType(m_eType) && m_ui32Count > maxArrayCount(m_eType))
        return false;
    switch (m_eType)
    {
    case E_TYPE_UI8:
        return decodeScalar(a_roFrame, m_uValue.ui8);
    case E_TYPE_I8:
        return decodeScalar(a_roFrame, m_uValue.i8);
    case E_TYPE_UI16:
        return decodeScalar(a_roFrame, m_uValue.ui16);
    case E_TYPE_I16:
        return decodeScalar(a_roFrame, m_uValue.i16);
    case E_TYPE_UI32:
        return decodeScalar(a_roFrame, m_uValue.ui32);
    case E_TYPE_I32:
        return decodeScalar(a_roFrame, m_uValue.i32);
    case E_TYPE_UI64:
        return decodeScalar(a_roFrame, m_uValue.ui64);
    case E_TYPE_I64:
        return decodeScalar(a_roFrame, m_uValue.i64);
    case E_TYPE_F32:
        return decodeScalar(a_roFrame, m_uValue.f32);
    case E_TYPE_F64:
        return decodeScalar(a_roFrame, m_uValue.f64);
    case E_TYPE_FIRINGANGLE:
        return a_roFrame.getFiringAngle(m_uValue.oFiringAngle);
    case E_TYPE_SPEEDPOINT:
        return a_roFrame.getSpeedPoint(m_uValue.oSpeedPoint);
    case E_TYPE_ERRORLISTENTRY:
        return a_roFrame.getErrorListEntry(*m_uValue.poErrorListEntry);
    case E_TYPE_ASOANGLE:
        return a_roFrame.getAsoAngle(m_uValue.oAsoAngle);
    case E_TYPE_ALARMLOGENTRY:
        return a_roFrame.getAlarmLogEntry(*m_uValue.poAlarmLogEntry);
    case E_TYPE_TEMPERATURE_TIMESTAMP:
        return a_roFrame.getTemperatureTimestamp(m_uValue.oTemperatureTimestamp);
    case E_TYPE_DEVICE_ID:
        return a_roFrame.getDeviceId(m_uValue.oDeviceId);
    case E_TYPE_VERSION_NUMBER:
        return a_roFrame.getVersionNumber(m_uValue.oVersionNumber);
    case E_TYPE_UI64ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poUI64Array, &CDataFrame::getUI64Array);
    case E_TYPE_F64ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poF64Array, &CDataFrame::getF64Array);
    case E_TYPE_F32ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poF32Array, &CDataFrame::getF32Array);
    case E_TYPE_UI8ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poUI8Array, &CDataFrame::getUI8Array);
    case E_TYPE_UI16ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poUI16Array, &CDataFrame::getUI16Array);
    case E_TYPE_UI32ARRAY:
        return decodeArray(a_roFrame, m_ui32Count, m_uValue.poUI32Array, &CDataFrame::getUI32Array);
    case E_TYPE_UNKNOWN:
        return true;
    }
    return false;
}
