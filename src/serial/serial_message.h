#ifndef QFT_SERIAL_SERIAL_MESSAGE_H
#define QFT_SERIAL_SERIAL_MESSAGE_H

#include "serial/pool_item.h"

#include <QtGlobal>

#include <atomic>
#include <string>

namespace NSerialStack
{

// Every frame on the link: start byte, header, 12 payload bytes, CRC-16 of
// bytes 1..13 high byte first.
constexpr quint32 FRAME_SIZE = 16;
constexpr quint8 FRAME_START_BYTE = 0xA7;
constexpr quint32 FRAME_PAYLOAD_SIZE = 12;

// Header bits 7-6.
enum EMessageClass : quint32
{
    E_MESSAGECLASS_DATA = 0x40,
    E_MESSAGECLASS_LDAT = 0x80,
    E_MESSAGECLASS_CMD = 0xC0
};

// Header bits 5-4.
enum EAckType : quint32
{
    E_ACKTYPE_NARQ = 0x00,
    E_ACKTYPE_ARQ = 0x10,
    E_ACKTYPE_ACK = 0x20,
    E_ACKTYPE_NACK = 0x30
};

// Results of the frame operations.
enum EFrameResult : quint32
{
    E_FRAMERESULT_MORE = 0,          // long message: chunk done, more follow
    E_FRAMERESULT_COMPLETE = 1,
    E_FRAMERESULT_BAD_ARGUMENT = 2,  // no buffer, bad chunk index, length too large
    E_FRAMERESULT_CRC_MISMATCH = 3,
    E_FRAMERESULT_OTHER_MESSAGE = 4, // chunk of a message with another number
    E_FRAMERESULT_OUT_OF_RANGE = 5,  // wrong class for the message, chunk count or index
    E_FRAMERESULT_NO_CLASS = 6
};

// Takes a number from the process-wide sequence counter (1 at start, then
// 2, ... 15, 0, 1, ...). Safe from any thread.
quint8 takeSequenceNumber();

// A message of one frame: 12 payload bytes. Pooled messages return to their
// pool on release(); messages without a pool stay with their owner.
class CSerialMessage : public IPoolItem
{
public:
    CSerialMessage();
    ~CSerialMessage() override = default;
    CSerialMessage(const CSerialMessage&) = delete;
    CSerialMessage& operator=(const CSerialMessage&) = delete;

    void setNext(IPoolItem* a_poNext) override { m_poNext = a_poNext; }
    IPoolItem* getNext() const override { return m_poNext; }
    bool hasPool() const override { return m_poPool != nullptr; }
    CLocalMessagePool* getPool() const override { return m_poPool; }
    void setPool(CLocalMessagePool* a_poPool) override { m_poPool = a_poPool; }
    void release() override;

    virtual quint32 deserializeFrame(const quint8* a_pui8Frame);
    virtual quint32 serializeFrame(quint8* a_pui8Frame, quint8 a_ui8ChunkIndex);
    virtual quint8* getPayload() { return m_aui8Payload; }
    virtual quint32 getMaxLength() const { return FRAME_PAYLOAD_SIZE; }
    virtual quint32 setLength(quint16 a_ui16Length);

    quint16 getLength() const { return m_ui16Length; }
    quint32 getMessageClass() const { return m_ui32MessageClass; }
    void setMessageClass(quint32 a_ui32Class) { m_ui32MessageClass = a_ui32Class; }
    quint32 getAckType() const { return m_ui32AckType; }
    void setAckType(quint32 a_ui32AckType) { m_ui32AckType = a_ui32AckType; }
    quint8 getSequenceNumber() const { return m_ui8SequenceNumber; }
    // For acknowledgements, which carry the number of what they acknowledge.
    void setSequenceNumber(quint8 a_ui8Number);
    quint8 assignSequenceNumber();
    bool isSequenceAssigned() const { return m_bSequenceAssigned; }

    // Set while the message waits in a driver's transmit list; only
    // release() clears it. Read across threads.
    bool isInUse() const { return m_bInUse.load(std::memory_order_acquire); }
    void setInUse() { m_bInUse.store(true, std::memory_order_release); }

    static quint32 messageClassOfFrame(const quint8* a_pui8Frame);
    static quint32 checkFrameCrc(const quint8* a_pui8Frame);
    static std::string frameToString(const quint8* a_pui8Frame);

protected:
    // Header byte 1 and the CRC, common to both kinds of message.
    void finishFrame(quint8* a_pui8Frame, quint32 a_ui32Class) const;
    void clearUse();

    quint8 m_ui8SequenceNumber;
    quint32 m_ui32MessageClass;
    quint32 m_ui32AckType;
    IPoolItem* m_poNext;
    quint16 m_ui16Length;
    CLocalMessagePool* m_poPool;
    std::atomic<bool> m_bInUse;
    bool m_bSequenceAssigned;

private:
    quint8 m_aui8Payload[FRAME_PAYLOAD_SIZE];
};

} // namespace NSerialStack

#endif
