/*
 * Builds and reads frames made of a type byte, a big-endian tag and a payload. The data pointer
 * refers either to the frame's own buffer or to bytes attached from outside; getters read through
 * it, while setters write to the buffer and point it back there. A frame is built in order: type
 * and tag first, then the payload, because the header setters cut the length back to the header.
 * Payload setters and getters share preparePayload() and holdsPayload() for the length rules, and
 * getters report a frame that is too short instead of reading past it.
 */
#include "serial/data_frame.h"

#include "utilities/big_endian.h"

#include <cstring>

namespace NDataHandler
{

using NUtilities::readBigEndian;
using NUtilities::writeBigEndian;

CDataFrame::CDataFrame()
    : data(buffer)
    , buffer {}
    , length(0)
{
}

// A memberwise copy would leave data pointing into the other frame's buffer; the assignment sorts
// that out.
CDataFrame::CDataFrame(const CDataFrame& a_roOther)
    : data(buffer)
    , buffer {}
    , length(0)
{
    *this = a_roOther;
}

CDataFrame& CDataFrame::operator=(const CDataFrame& a_roOther)
{
    if (this == &a_roOther)
        return *this;
    std::memcpy(buffer, a_roOther.buffer, sizeof(buffer));
    // A frame on its own buffer yields a copy on its own buffer. A frame with attached bytes
    // yields a second reference to the same bytes, which must then outlive both frames.
    data = a_roOther.data == a_roOther.buffer ? buffer : a_roOther.data;
    length = a_roOther.length;
    return *this;
}

// Takes no copy: the bytes must stay valid and unchanged for as long as the frame refers to them.
// Null gives an empty frame, whatever the length.
void CDataFrame::attach(const quint8* a_pui8Bytes, quint32 a_ui32Length)
{
    if (a_pui8Bytes == nullptr)
    {
        data = buffer;
        length = 0;
        return;
    }
    data = a_pui8Bytes;
    length = a_ui32Length;
}

// Makes the frame independent of the source. Anything beyond FRAME_CAPACITY is cut off without
// notice, so compare getLength() with the length passed in if that matters. memmove allows the
// source to lie in this frame's own buffer.
void CDataFrame::copyFrom(const quint8* a_pui8Bytes, quint32 a_ui32Length)
{
    const quint32 ui32Copy = a_pui8Bytes == nullptr ? 0 : qMin(a_ui32Length, FRAME_CAPACITY);
    if (ui32Copy > 0)
        std::memmove(buffer, a_pui8Bytes, ui32Copy);
    data = buffer;
    length = ui32Copy;
}

quint32 CDataFrame::getLength() const
{
    return length;
}

const quint8* CDataFrame::getData() const
{
    return data;
}

// Needs only one byte, so the type can be read even from a frame too short for its tag.
quint8 CDataFrame::getType() const
{
    return length >= 1 ? data[0] : NO_FRAME_TYPE;
}

// Leaves the tag bytes in the buffer as they are, but drops any payload by setting the length to
// the bare header.
void CDataFrame::setType(quint8 a_ui8Type)
{
    data = buffer;
    buffer[0] = a_ui8Type;
    length = HEADER_SIZE;
}

// A frame without a full header gives 0, which cannot be told from a real tag of 0.
quint16 CDataFrame::getTag() const
{
    if (length < HEADER_SIZE)
        return 0;
    return readBigEndian<quint16>(data + 1);
}

// Writes only the tag. The type byte is whatever the buffer holds, not that of bytes attached
// before.
void CDataFrame::setTag(quint16 a_ui16Tag)
{
    data = buffer;
    writeBigEndian(buffer + 1, a_ui16Tag);
    length = HEADER_SIZE;
}

void CDataFrame::clear()
{
    if (data != buffer)
    {
        data = buffer;
        length = 0;
    }
}

// The capacity is checked first so that the sum cannot wrap for a huge size. A longer payload than
// asked for is accepted: this tests for at least a_ui32Size bytes, not for exactly that many.
bool CDataFrame::holdsPayload(quint32 a_ui32Size) const
{
    return a_ui32Size <= PAYLOAD_CAPACITY && length >= HEADER_SIZE + a_ui32Size;
}

// Only sets the length and returns where the payload goes; the header bytes in the buffer stay. It
// checks nothing, so callers must have made sure that the size fits.
quint8* CDataFrame::preparePayload(quint32 a_ui32Size)
{
    data = buffer;
    length = HEADER_SIZE + a_ui32Size;
    return buffer + HEADER_SIZE;
}

bool CDataFrame::setPayload(const quint8* a_pui8Bytes, quint32 a_ui32Size)
{
    if (a_ui32Size > PAYLOAD_CAPACITY || (a_pui8Bytes == nullptr && a_ui32Size > 0))
        return false;
    quint8* pui8Payload = preparePayload(a_ui32Size);
    // The source may overlap the buffer, for instance when a payload is moved within the same
    // frame: preparePayload() has not written any byte yet and memmove copes with the overlap.
    if (a_ui32Size > 0)
        std::memmove(pui8Payload, a_pui8Bytes, a_ui32Size);
    return true;
}

bool CDataFrame::getPayload(quint8* a_pui8Out, quint32 a_ui32Size) const
{
    if (!holdsPayload(a_ui32Size) || (a_pui8Out == nullptr && a_ui32Size > 0))
        return false;
    if (a_ui32Size > 0)
        std::memmove(a_pui8Out, data + HEADER_SIZE, a_ui32Size);
    return true;
}

// The size is checked at compile time, which is why storing a record cannot fail and returns
// nothing. The templates are defined here and instantiated by the wrappers below; a new record
// type needs its own pair there.
template <typename TRecord>
void CDataFrame::setRecord(const TRecord& a_roValue)
{
    static_assert(TRecordSize<TRecord>::VALUE <= PAYLOAD_CAPACITY, "record larger than a frame");
    encodeRecord(a_roValue, preparePayload(TRecordSize<TRecord>::VALUE));
}

// On false a_roValue is left untouched.
template <typename TRecord>
bool CDataFrame::getRecord(TRecord& a_roValue) const
{
    if (!holdsPayload(TRecordSize<TRecord>::VALUE))
        return false;
    decodeRecord(data + HEADER_SIZE, a_roValue);
    return true;
}

template <typename TElement>
bool CDataFrame::setArray(const TElement* a_ptElements, quint32 a_ui32Count)
{
    // The count is checked before it is multiplied: the size of 0x20000001 quint64 elements would
    // wrap to 8 bytes in 32 bits.
    if (a_ui32Count > maxArrayCount(sizeof(TElement)) || (a_ptElements == nullptr && a_ui32Count > 0))
        return false;
    quint8* pui8Payload = preparePayload(a_ui32Count * static_cast<quint32>(sizeof(TElement)));
    // Elements are read while the payload is being written, so unlike in setPayload() the source
    // must not overlap this frame's buffer.
    for (quint32 ui32Index = 0; ui32Index < a_ui32Count; ++ui32Index)
        writeBigEndian(pui8Payload + ui32Index * sizeof(TElement), a_ptElements[ui32Index]);
    return true;
}

template <typename TElement>
bool CDataFrame::getArray(TElement* a_ptOut, quint32 a_ui32Count) const
{
    // All checks come before the first element is stored, so on false the output array is
    // untouched.
    if (a_ui32Count > maxArrayCount(sizeof(TElement)) || (a_ptOut == nullptr && a_ui32Count > 0)
        || !holdsPayload(a_ui32Count * static_cast<quint32>(sizeof(TElement))))
        return false;
    // Four quint16 need 8 payload bytes, with element 3 at payload offset 6.
    for (quint32 ui32Index = 0; ui32Index < a_ui32Count; ++ui32Index)
        a_ptOut[ui32Index] = readBigEndian<TElement>(data + HEADER_SIZE + ui32Index * sizeof(TElement));
    return true;
}

// None of these record calls looks at the type byte: a getter decodes any payload that is long
// enough, so the caller has to check getType() first.
void CDataFrame::setFiringAngle(const TFiringAngle& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getFiringAngle(TFiringAngle& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setSpeedPoint(const TSpeedPoint& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getSpeedPoint(TSpeedPoint& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setAsoAngle(const TAsoAngle& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getAsoAngle(TAsoAngle& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setErrorListEntry(const TErrorListEntry& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getErrorListEntry(TErrorListEntry& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setAlarmLogEntry(const TAlarmLogEntry& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getAlarmLogEntry(TAlarmLogEntry& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setTemperatureTimestamp(const TTemperatureTimestamp& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getTemperatureTimestamp(TTemperatureTimestamp& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setDeviceId(const CDeviceID& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getDeviceId(CDeviceID& a_roValue) const { return getRecord(a_roValue); }
void CDataFrame::setVersionNumber(const NFirmware::CVersion& a_roValue) { setRecord(a_roValue); }
bool CDataFrame::getVersionNumber(NFirmware::CVersion& a_roValue) const { return getRecord(a_roValue); }

// The element count is not stored in the frame; a reader must know it or work it out from
// getLength(). Asking for fewer elements than were stored succeeds and gives the first ones.
bool CDataFrame::setUI64Array(const quint64* a_pui64Elements, quint32 a_ui32Count) { return setArray(a_pui64Elements, a_ui32Count); }
bool CDataFrame::getUI64Array(quint64* a_pui64Out, quint32 a_ui32Count) const { return getArray(a_pui64Out, a_ui32Count); }
bool CDataFrame::setF64Array(const double* a_pdElements, quint32 a_ui32Count) { return setArray(a_pdElements, a_ui32Count); }
bool CDataFrame::getF64Array(double* a_pdOut, quint32 a_ui32Count) const { return getArray(a_pdOut, a_ui32Count); }
bool CDataFrame::setF32Array(const float* a_pfElements, quint32 a_ui32Count) { return setArray(a_pfElements, a_ui32Count); }
bool CDataFrame::getF32Array(float* a_pfOut, quint32 a_ui32Count) const { return getArray(a_pfOut, a_ui32Count); }
bool CDataFrame::setUI8Array(const quint8* a_pui8Elements, quint32 a_ui32Count) { return setArray(a_pui8Elements, a_ui32Count); }
bool CDataFrame::getUI8Array(quint8* a_pui8Out, quint32 a_ui32Count) const { return getArray(a_pui8Out, a_ui32Count); }
bool CDataFrame::setUI16Array(const quint16* a_pui16Elements, quint32 a_ui32Count) { return setArray(a_pui16Elements, a_ui32Count); }
bool CDataFrame::getUI16Array(quint16* a_pui16Out, quint32 a_ui32Count) const { return getArray(a_pui16Out, a_ui32Count); }
bool CDataFrame::setUI32Array(const quint32* a_pui32Elements, quint32 a_ui32Count) { return setArray(a_pui32Elements, a_ui32Count); }
bool CDataFrame::getUI32Array(quint32* a_pui32Out, quint32 a_ui32Count) const { return getArray(a_pui32Out, a_ui32Count); }

} // namespace NDataHandler
