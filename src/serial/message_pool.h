#ifndef QFT_SERIAL_MESSAGE_POOL_H
#define QFT_SERIAL_MESSAGE_POOL_H

#include "serial/serial_long_message.h"
#include "serial/serial_message.h"
#include "utilities/mutex.h"

namespace NSerialStack
{

// A fixed set of messages in two first-in, first-out free lists, one of
// short and one of long messages. Allocation never waits: an empty list
// gives null. The pool does not own the message arrays; they must outlive
// it.
class CLocalMessagePool
{
public:
    CLocalMessagePool();
    CLocalMessagePool(CSerialMessage* a_poShort, quint32 a_ui32ShortCount, CSerialLongMessage* a_poLong,
                      quint32 a_ui32LongCount);
    virtual ~CLocalMessagePool() = default;
    CLocalMessagePool(const CLocalMessagePool&) = delete;
    CLocalMessagePool& operator=(const CLocalMessagePool&) = delete;

    // Up to 12 bytes a short message, 13 to 125 a long one (length set).
    CSerialMessage* allocate(quint16 a_ui16Length);
    // A long message for an LDAT frame, a short one for anything else;
    // the length is left alone.
    CSerialMessage* allocateForFrame(const quint8* a_pui8Frame);

    // Only the messages' release() calls these.
    void releaseShort(CSerialMessage* a_poMessage);
    void releaseLong(CSerialLongMessage* a_poMessage);

private:
    CSerialMessage* takeShort();
    CSerialMessage* takeLong();

    CSerialMessage* m_poShortMessages;
    quint32 m_ui32ShortCount;
    CSerialLongMessage* m_poLongMessages;
    quint32 m_ui32LongCount;
    CSerialMessage* m_poShortHead;
    CSerialMessage* m_poShortTail;
    CSerialLongMessage* m_poLongHead;
    CSerialLongMessage* m_poLongTail;
    NUtilities::CMutexShort m_oMutex;
};

// The process-wide pool (5 short, 3 long messages) from which every data
// message the program sends is taken.
class CMessagePool : public CLocalMessagePool
{
public:
    static CMessagePool& instance();
    ~CMessagePool() override = default;

    static constexpr quint32 SHORT_COUNT = 5;
    static constexpr quint32 LONG_COUNT = 3;

private:
    CMessagePool(CSerialMessage* a_poShort, CSerialLongMessage* a_poLong);
};

} // namespace NSerialStack

#endif
