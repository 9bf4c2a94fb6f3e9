#ifndef QFT_SERIAL_DATA_FRAME_H
#define QFT_SERIAL_DATA_FRAME_H

#include "serial/payload_records.h"

#include <QtGlobal>

namespace NDataHandler
{

enum EFrameType
{
    E_FRAMETYPE_WRITE = 0,
    E_FRAMETYPE_READ_REQUEST = 1,
    E_FRAMETYPE_READ_RESPONSE = 2,
    E_FRAMETYPE_ERROR_NOTIFY_A = 3,
    E_FRAMETYPE_ERROR_NOTIFY_B = 4,
    E_FRAMETYPE_READ_REFUSED = 5,
    E_FRAMETYPE_STATUS_REQUEST = 6,
    E_FRAMETYPE_STATUS_RESPONSE = 7
};

// One data-channel frame: type (byte 0), tag (bytes 1-2, big-endian) and
// the value from byte 3. Frames are built in the own buffer; a received
// frame can be read in place (attach) or copied (copyFrom).
//
// Every write goes to the own buffer, and every setter points the frame
// back at it, so the length never describes outside bytes it did not come
// with. Getters check the frame's length first: a value that the frame's
// bytes do not fully hold is not read (false, the value left unchanged).
class CDataFrame
{
public:
    static constexpr quint32 FRAME_CAPACITY = 103;
    static constexpr quint32 HEADER_SIZE = 3;
    static constexpr quint32 PAYLOAD_CAPACITY = FRAME_CAPACITY - HEADER_SIZE;
    // What getType gives for a frame too short to hold a type byte.
    static constexpr quint8 NO_FRAME_TYPE = 0xFF;

    CDataFrame();
    // A copy of a frame on its own buffer reads its own copy of the bytes;
    // a copy of an attached frame reads the same outside bytes.
    CDataFrame(const CDataFrame& a_roOther);
    CDataFrame& operator=(const CDataFrame& a_roOther);

    // Reads a_ui32Length outside bytes in place; they must outlive the use.
    void attach(const quint8* a_pui8Bytes, quint32 a_ui32Length);
    // Copies at most FRAME_CAPACITY bytes into the own buffer.
    void copyFrom(const quint8* a_pui8Bytes, quint32 a_ui32Length);

    quint32 getLength() const;
    const quint8* getData() const;

    quint8 getType() const;
    // Own buffer, byte 0, length 3.
    void setType(quint8 a_ui8Type);
    // 0 for a frame shorter than 3 bytes.
    quint16 getTag() const;
    // Own buffer, bytes 1-2, length 3.
    void setTag(quint16 a_ui16Tag);
    // Back on the own buffer with length 0 when attached; else no change.
    void clear();

    // Raw payload from byte 3, for the scalar coding of device values.
    // false (frame unchanged) when a_ui32Size exceeds PAYLOAD_CAPACITY.
    bool setPayload(const quint8* a_pui8Bytes, quint32 a_ui32Size);
    bool getPayload(quint8* a_pui8Out, quint32 a_ui32Size) const;

    void setFiringAngle(const TFiringAngle& a_roValue);
    bool getFiringAngle(TFiringAngle& a_roValue) const;
    void setSpeedPoint(const TSpeedPoint& a_roValue);
    bool getSpeedPoint(TSpeedPoint& a_roValue) const;
    void setAsoAngle(const TAsoAngle& a_roValue);
    bool getAsoAngle(TAsoAngle& a_roValue) const;
    void setErrorListEntry(const TErrorListEntry& a_roValue);
    bool getErrorListEntry(TErrorListEntry& a_roValue) const;
    void setAlarmLogEntry(const TAlarmLogEntry& a_roValue);
    bool getAlarmLogEntry(TAlarmLogEntry& a_roValue) const;
    void setTemperatureTimestamp(const TTemperatureTimestamp& a_roValue);
    bool getTemperatureTimestamp(TTemperatureTimestamp& a_roValue) const;
    void setDeviceId(const CDeviceID& a_roValue);
    bool getDeviceId(CDeviceID& a_roValue) const;
    void setVersionNumber(const NFirmware::CVersion& a_roValue);
    bool getVersionNumber(NFirmware::CVersion& a_roValue) const;

    // Arrays carry no count: the reader's expected count decides. A count
    // whose elements do not fit the payload is refused (false, nothing
    // written); a count of 0 writes nothing and gives length 3.
    bool setUI64Array(const quint64* a_pui64Elements, quint32 a_ui32Count);
    bool getUI64Array(quint64* a_pui64Out, quint32 a_ui32Count) const;
    bool setF64Array(const double* a_pdElements, quint32 a_ui32Count);
    bool getF64Array(double* a_pdOut, quint32 a_ui32Count) const;
    bool setF32Array(const float* a_pfElements, quint32 a_ui32Count);
    bool getF32Array(float* a_pfOut, quint32 a_ui32Count) const;
    bool setUI8Array(const quint8* a_pui8Elements, quint32 a_ui32Count);
    bool getUI8Array(quint8* a_pui8Out, quint32 a_ui32Count) const;
    bool setUI16Array(const quint16* a_pui16Elements, quint32 a_ui32Count);
    bool getUI16Array(quint16* a_pui16Out, quint32 a_ui32Count) const;
    bool setUI32Array(const quint32* a_pui32Elements, quint32 a_ui32Count);
    bool getUI32Array(quint32* a_pui32Out, quint32 a_ui32Count) const;

    // Largest element count of s-byte elements that the payload holds.
    static constexpr quint32 maxArrayCount(quint32 a_ui32ElementSize)
    {
        return a_ui32ElementSize == 0 ? 0 : PAYLOAD_CAPACITY / a_ui32ElementSize;
    }

private:
    // True when the current bytes hold a_ui32Size payload bytes.
    bool holdsPayload(quint32 a_ui32Size) const;
    // Own buffer, length 3 + a_ui32Size; returns where the payload starts.
    quint8* preparePayload(quint32 a_ui32Size);

    template <typename TRecord>
    void setRecord(const TRecord& a_roValue);
    template <typename TRecord>
    bool getRecord(TRecord& a_roValue) const;
    template <typename TElement>
    bool setArray(const TElement* a_ptElements, quint32 a_ui32Count);
    template <typename TElement>
    bool getArray(TElement* a_ptOut, quint32 a_ui32Count) const;

    const quint8* data;
    quint8 buffer[FRAME_CAPACITY];
    quint32 length;
};

} // namespace NDataHandler

#endif
