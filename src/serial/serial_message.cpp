/*
 * Converts a one-frame message to the 16 bytes of a frame and back, and keeps the state a reusable
 * message needs between uses. Sending runs through serializeFrame, which copies the payload, and
 * finishFrame, which adds the header and CRC. Receiving takes two calls: checkFrameCrc first, then
 * deserializeFrame, which does not look at the CRC itself. The in-use flag is shared between
 * threads, and release() clears it before a pooled message goes back.
 */
#include "serial/serial_message.h"

#include "serial/crc16.h"
#include "serial/message_pool.h"

#include <cstdio>
#include <cstring>

namespace NSerialStack
{

namespace
{

std::atomic<quint8> s_ui8SequenceCounter {1};

} // namespace

quint8 takeSequenceNumber()
{
    // Senders' threads and the driver thread both take numbers.
    quint8 ui8Number = s_ui8SequenceCounter.load(std::memory_order_relaxed);
    // A failed exchange reloads ui8Number, so the next try computes its successor from the current
    // value. The number returned is the one before the step: at 15 the counter becomes 16 & 0x0F =
    // 0 and the caller gets 15.
    while (!s_ui8SequenceCounter.compare_exchange_weak(ui8Number, static_cast<quint8>((ui8Number + 1u) & 0x0Fu),
                                                       std::memory_order_relaxed))
    {
    }
    return ui8Number;
}

CSerialMessage::CSerialMessage()
    : m_ui8SequenceNumber(0)
    , m_ui32MessageClass(E_MESSAGECLASS_DATA)
    , m_ui32AckType(E_ACKTYPE_NARQ)
    , m_poNext(nullptr)
    , m_ui16Length(0)
    , m_poPool(nullptr)
    , m_bInUse(false)
    , m_bSequenceAssigned(false)
    , m_aui8Payload {}
{
}

void CSerialMessage::clearUse()
{
    // Without this a reused message would go out under its former number, because serializeFrame
    // draws one only when none is assigned.
    m_bSequenceAssigned = false;
    // Last: whoever sees the flag clear may fill the message again.
    m_bInUse.store(false, std::memory_order_release);
}

void CSerialMessage::release()
{
    // Must come before the return to the pool: afterwards the message may already belong to
    // another sender, whose flag would be wiped.
    clearUse();
    if (m_poPool != nullptr)
        m_poPool->releaseShort(this);
}

void CSerialMessage::setSequenceNumber(quint8 a_ui8Number)
{
    m_ui8SequenceNumber = a_ui8Number & 0x0Fu;
    m_bSequenceAssigned = true;
}

quint8 CSerialMessage::assignSequenceNumber()
{
    m_ui8SequenceNumber = takeSequenceNumber();
    m_bSequenceAssigned = true;
    return m_ui8SequenceNumber;
}

quint32 CSerialMessage::setLength(quint16 a_ui16Length)
{
    // getMaxLength() is virtual, so the limit is 12 here and 125 for a long message. A refused
    // length leaves the old one in place, and success is 0, not E_FRAMERESULT_COMPLETE.
    if (a_ui16Length > getMaxLength())
        return E_FRAMERESULT_BAD_ARGUMENT;
    m_ui16Length = a_ui16Length;
    return 0;
}

void CSerialMessage::finishFrame(quint8* a_pui8Frame, quint32 a_ui32Class) const
{
    a_pui8Frame[0] = FRAME_START_BYTE;
    // The masks keep each field out of its neighbours' bits: DATA 0x40, ARQ 0x10 and number 5 give
    // 0x55.
    a_pui8Frame[1] = static_cast<quint8>((a_ui32Class & 0xC0u) | (m_ui32AckType & 0x30u) | (m_ui8SequenceNumber & 0x0Fu));
    // Header and payload must be in place by now, since both are covered by the CRC.
    const quint16 ui16Crc = crc16(a_pui8Frame + 1, 13);
    a_pui8Frame[14] = static_cast<quint8>(ui16Crc >> 8);
    a_pui8Frame[15] = static_cast<quint8>(ui16Crc & 0xFFu);
}

quint32 CSerialMessage::serializeFrame(quint8* a_pui8Frame, quint8 a_ui8ChunkIndex)
{
    if (a_pui8Frame == nullptr || a_ui8ChunkIndex != 0)
        return E_FRAMERESULT_BAD_ARGUMENT;
    // Keeps a number set beforehand, such as the one an acknowledgement repeats.
    if (!m_bSequenceAssigned)
        assignSequenceNumber();
    // All 12 bytes go out whatever the length says.
    std::memcpy(a_pui8Frame + 2, m_aui8Payload, FRAME_PAYLOAD_SIZE);
    finishFrame(a_pui8Frame, m_ui32MessageClass);
    return E_FRAMERESULT_COMPLETE;
}

quint32 CSerialMessage::deserializeFrame(const quint8* a_pui8Frame)
{
    if (a_pui8Frame == nullptr)
        return E_FRAMERESULT_BAD_ARGUMENT;
    const quint32 ui32Class = messageClassOfFrame(a_pui8Frame);
    // Refused before a member changes; a frame without a class, in contrast, still overwrites the
    // stored class with 0.
    if (ui32Class == E_MESSAGECLASS_LDAT)
        return E_FRAMERESULT_OUT_OF_RANGE;
    m_ui32MessageClass = ui32Class;
    if (ui32Class == 0)
        return E_FRAMERESULT_NO_CLASS;
    m_ui32AckType = a_pui8Frame[1] & 0x30u;
    m_ui8SequenceNumber = a_pui8Frame[1] & 0x0Fu;
    std::memcpy(m_aui8Payload, a_pui8Frame + 2, FRAME_PAYLOAD_SIZE);
    return E_FRAMERESULT_COMPLETE;
}

quint32 CSerialMessage::messageClassOfFrame(const quint8* a_pui8Frame)
{
    return a_pui8Frame == nullptr ? 0u : static_cast<quint32>(a_pui8Frame[1] & 0xC0u);
}

quint32 CSerialMessage::checkFrameCrc(const quint8* a_pui8Frame)
{
    if (a_pui8Frame == nullptr)
        return E_FRAMERESULT_CRC_MISMATCH;
    const quint16 ui16Crc = crc16(a_pui8Frame + 1, 13);
    const quint16 ui16Stored = static_cast<quint16>((a_pui8Frame[14] << 8) | a_pui8Frame[15]);
    return ui16Crc == ui16Stored ? 0u : static_cast<quint32>(E_FRAMERESULT_CRC_MISMATCH);
}

std::string CSerialMessage::frameToString(const quint8* a_pui8Frame)
{
    std::string sText;
    if (a_pui8Frame == nullptr)
        return sText;
    char acNumber[8];
    for (quint32 ui32 = 0; ui32 < FRAME_SIZE; ++ui32)
    {
        std::snprintf(acNumber, sizeof acNumber, "%02x ", a_pui8Frame[ui32]);
        sText += acNumber;
    }

    // A local message without a pool, used only for decoding. Chunks of long messages are refused
    // by deserializeFrame and end in "? " after the hex bytes.
    CSerialMessage oMessage;
    if (oMessage.deserializeFrame(a_pui8Frame) != E_FRAMERESULT_COMPLETE)
        return sText + "? ";

    std::snprintf(acNumber, sizeof acNumber, "%3u ", static_cast<unsigned>(oMessage.getSequenceNumber()));
    sText += acNumber;
    // After E_FRAMERESULT_COMPLETE the class can only be CMD or DATA, so one test is enough.
    const bool bCommand = oMessage.getMessageClass() == E_MESSAGECLASS_CMD;
    sText += bCommand ? "CMD  " : "DATA ";
    switch (oMessage.getAckType())
    {
    case E_ACKTYPE_NARQ: sText += "NARQ "; break;
    case E_ACKTYPE_ARQ: sText += "ARQ  "; break;
    case E_ACKTYPE_ACK: sText += "ACK  "; break;
    default: sText += "NACK "; break;
    }
    if (bCommand)
    {
        switch (oMessage.getPayload()[0])
        {
        case 1: sText += "conn request "; break;
        case 2: sText += "conn response "; break;
        case 3: sText += "disconnect "; break;
        case 4: sText += "heartbeat "; break;
        default: sText += "unknown command"; break;
        }
    }
    return sText;
}

} // namespace NSerialStack
