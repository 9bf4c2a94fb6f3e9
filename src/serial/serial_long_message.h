#ifndef QFT_SERIAL_SERIAL_LONG_MESSAGE_H
#define QFT_SERIAL_SERIAL_LONG_MESSAGE_H

#include "serial/serial_message.h"

namespace NSerialStack
{

constexpr quint32 LONG_PAYLOAD_SIZE = 125;
constexpr quint32 MAX_CHUNK_COUNT = 12;

// A message of up to 125 payload bytes in up to 12 frames (chunks). Chunk 0
// carries the index, the chunk count and payload bytes 0-9; chunk k >= 1
// carries the index and 11 payload bytes from 10 + 11 * (k - 1); chunk 11
// only the last 5. No length travels: c chunks arrive as 11 * c - 1 bytes.
class CSerialLongMessage : public CSerialMessage
{
public:
    CSerialLongMessage();
    ~CSerialLongMessage() override = default;

    void release() override;
    quint32 deserializeFrame(const quint8* a_pui8Frame) override;
    quint32 serializeFrame(quint8* a_pui8Frame, quint8 a_ui8ChunkIndex) override;
    quint8* getPayload() override { return m_aui8LongPayload; }
    quint32 getMaxLength() const override { return LONG_PAYLOAD_SIZE; }
    quint32 setLength(quint16 a_ui16Length) override;

    quint8 getChunkCount() const { return m_ui8ChunkCount; }

private:
    quint8 m_aui8LongPayload[LONG_PAYLOAD_SIZE];
    quint8 m_ui8ChunkCount;
};

} // namespace NSerialStack

#endif
