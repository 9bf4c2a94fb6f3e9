/*
 * Splits a payload of up to 125 bytes into numbered chunks, one per frame, and puts received
 * chunks together again. Chunk 0 carries the chunk count and 10 bytes, each later one up to 11.
 * The exact length is not sent, so the receiver derives it from the count. Sending and receiving
 * share the payload buffer and the chunk count.
 */
#include "serial/serial_long_message.h"

#include "serial/message_pool.h"

#include <algorithm>
#include <cstring>

namespace NSerialStack
{

namespace
{

// Payload bytes received as c chunks, bounded by the buffer: twelve chunks
// would otherwise claim 131 bytes of a 125-byte payload.
quint16 lengthOfChunks(quint32 a_ui32Count)
{
    // Three chunks give 10 + 11 + 11 = 32. The count must be at least 1, since 0 would wrap round
    // and give 125.
    return static_cast<quint16>(std::min<quint32>(11u * a_ui32Count - 1u, LONG_PAYLOAD_SIZE));
}

} // namespace

CSerialLongMessage::CSerialLongMessage()
    : m_aui8LongPayload {}
    , m_ui8ChunkCount(0)
{
    m_ui32MessageClass = E_MESSAGECLASS_LDAT;
}

void CSerialLongMessage::release()
{
    // Everything is reset before the hand-back, because the pool may give the message out again at
    // once.
    m_ui8ChunkCount = 0;
    m_ui16Length = 0;
    clearUse();
    if (m_poPool != nullptr)
        m_poPool->releaseLong(this);
}

quint32 CSerialLongMessage::setLength(quint16 a_ui16Length)
{
    if (a_ui16Length > LONG_PAYLOAD_SIZE)
        return E_FRAMERESULT_BAD_ARGUMENT;
    m_ui16Length = a_ui16Length;
    // 10 bytes fit in one chunk, 11 need two, and 125 give 125 / 11 + 1 = 12.
    m_ui8ChunkCount = static_cast<quint8>(a_ui16Length / 11u + 1u);
    return 0;
}

quint32 CSerialLongMessage::serializeFrame(quint8* a_pui8Frame, quint8 a_ui8ChunkIndex)
{
    if (a_pui8Frame == nullptr || a_ui8ChunkIndex >= MAX_CHUNK_COUNT)
        return E_FRAMERESULT_BAD_ARGUMENT;
    // A message whose length was never set still goes out as one chunk.
    const quint32 ui32Count = m_ui8ChunkCount == 0 ? 1u : m_ui8ChunkCount;

    std::memset(a_pui8Frame + 2, 0, FRAME_PAYLOAD_SIZE);
    a_pui8Frame[2] = a_ui8ChunkIndex;
    if (a_ui8ChunkIndex == 0)
    {
        // Numbered with chunk 0 so that the later chunks carry the same number, by which the
        // receiver matches them.
        if (!m_bSequenceAssigned)
            assignSequenceNumber();
        a_pui8Frame[3] = static_cast<quint8>(ui32Count);
        std::memcpy(a_pui8Frame + 4, m_aui8LongPayload, 10);
    }
    else
    {
        const quint32 ui32Start = 10u + 11u * (a_ui8ChunkIndex - 1u);
        // Chunk 11 starts at byte 120, so only 5 bytes are left to copy.
        const quint32 ui32Bytes = std::min<quint32>(11u, LONG_PAYLOAD_SIZE - ui32Start);
        std::memcpy(a_pui8Frame + 3, m_aui8LongPayload + ui32Start, ui32Bytes);
    }
    finishFrame(a_pui8Frame, E_MESSAGECLASS_LDAT);

    if (a_ui8ChunkIndex + 1u < ui32Count)
        return E_FRAMERESULT_MORE;
    // The length becomes what the receiver will derive: 20 bytes sent as two chunks become 21.
    m_ui16Length = lengthOfChunks(ui32Count);
    return E_FRAMERESULT_COMPLETE;
}

quint32 CSerialLongMessage::deserializeFrame(const quint8* a_pui8Frame)
{
    if (a_pui8Frame == nullptr)
        return E_FRAMERESULT_BAD_ARGUMENT;
    const quint32 ui32Index = a_pui8Frame[2];
    if (ui32Index == 0)
    {
        // A first chunk restarts assembly, whatever came before.
        const quint32 ui32Count = a_pui8Frame[3];
        if (ui32Count == 0 || ui32Count > MAX_CHUNK_COUNT)
        {
            m_ui8ChunkCount = 0;
            return E_FRAMERESULT_OUT_OF_RANGE;
        }
        m_ui8ChunkCount = static_cast<quint8>(ui32Count);
        std::memcpy(m_aui8LongPayload, a_pui8Frame + 4, 10);
        m_ui16Length = lengthOfChunks(ui32Count);
        m_ui8SequenceNumber = a_pui8Frame[1] & 0x0Fu;
        m_ui32AckType = a_pui8Frame[1] & 0x30u;
        return E_FRAMERESULT_MORE;
    }

    if ((a_pui8Frame[1] & 0x0Fu) != m_ui8SequenceNumber)
    {
        // With a count of 0 every later chunk is refused until a new first chunk arrives.
        m_ui8ChunkCount = 0;
        return E_FRAMERESULT_OTHER_MESSAGE;
    }
    if (m_ui8ChunkCount > MAX_CHUNK_COUNT || ui32Index >= m_ui8ChunkCount)
    {
        m_ui8ChunkCount = 0;
        return E_FRAMERESULT_OUT_OF_RANGE;
    }
    const quint32 ui32Start = 10u + 11u * (ui32Index - 1u);
    const quint32 ui32Bytes = std::min<quint32>(11u, LONG_PAYLOAD_SIZE - ui32Start);
    std::memcpy(m_aui8LongPayload + ui32Start, a_pui8Frame + 3, ui32Bytes);
    return ui32Index + 1u == m_ui8ChunkCount ? E_FRAMERESULT_COMPLETE : E_FRAMERESULT_MORE;
}

} // namespace NSerialStack
