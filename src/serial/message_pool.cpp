/*
 * Hands out serial messages from two fixed free lists, one short and one long, without allocating
 * memory per message. Each list is first in, first out, linked through the messages' own next
 * pointers, and one mutex guards both. A taken message is off its list until it is passed to
 * releaseShort or releaseLong.
 */
#include "serial/message_pool.h"

namespace NSerialStack
{

CLocalMessagePool::CLocalMessagePool()
    : CLocalMessagePool(nullptr, 0, nullptr, 0)
{
}

CLocalMessagePool::CLocalMessagePool(CSerialMessage* a_poShort, quint32 a_ui32ShortCount,
                                     CSerialLongMessage* a_poLong, quint32 a_ui32LongCount)
    : m_poShortMessages(a_poShort)
    , m_ui32ShortCount(a_poShort != nullptr ? a_ui32ShortCount : 0)
    , m_poLongMessages(a_poLong)
    , m_ui32LongCount(a_poLong != nullptr ? a_ui32LongCount : 0)
    , m_poShortHead(nullptr)
    , m_poShortTail(nullptr)
    , m_poLongHead(nullptr)
    , m_poLongTail(nullptr)
{
    // Releasing each message is what fills the lists. A null array was given count 0 above, so its
    // loop does not run.
    for (quint32 ui32 = 0; ui32 < m_ui32ShortCount; ++ui32)
    {
        m_poShortMessages[ui32].setPool(this);
        releaseShort(&m_poShortMessages[ui32]);
    }
    for (quint32 ui32 = 0; ui32 < m_ui32LongCount; ++ui32)
    {
        m_poLongMessages[ui32].setPool(this);
        releaseLong(&m_poLongMessages[ui32]);
    }
}

CSerialMessage* CLocalMessagePool::takeShort()
{
    m_oMutex.lock();
    CSerialMessage* poMessage = m_poShortHead;
    if (poMessage != nullptr)
    {
        // When the last message leaves, the tail must go null as well, because releaseShort
        // recognises an empty list by it.
        m_poShortHead = static_cast<CSerialMessage*>(poMessage->getNext());
        if (m_poShortHead == nullptr)
            m_poShortTail = nullptr;
        poMessage->setNext(nullptr);
    }
    m_oMutex.unlock();
    return poMessage;
}

CSerialMessage* CLocalMessagePool::takeLong()
{
    m_oMutex.lock();
    CSerialLongMessage* poMessage = m_poLongHead;
    if (poMessage != nullptr)
    {
        m_poLongHead = static_cast<CSerialLongMessage*>(poMessage->getNext());
        if (m_poLongHead == nullptr)
            m_poLongTail = nullptr;
        poMessage->setNext(nullptr);
    }
    m_oMutex.unlock();
    return poMessage;
}

CSerialMessage* CLocalMessagePool::allocate(quint16 a_ui16Length)
{
    if (a_ui16Length > LONG_PAYLOAD_SIZE)
        return nullptr;
    // A length of exactly FRAME_PAYLOAD_SIZE still takes a short message. An empty short list
    // gives null; the long list does not stand in for it.
    CSerialMessage* poMessage = a_ui16Length <= FRAME_PAYLOAD_SIZE ? takeShort() : takeLong();
    if (poMessage != nullptr)
        poMessage->setLength(a_ui16Length);
    return poMessage;
}

CSerialMessage* CLocalMessagePool::allocateForFrame(const quint8* a_pui8Frame)
{
    if (a_pui8Frame == nullptr)
        return nullptr;
    // The frame's message class alone picks the list, and unlike in allocate no length is set.
    return CSerialMessage::messageClassOfFrame(a_pui8Frame) == E_MESSAGECLASS_LDAT ? takeLong() : takeShort();
}

void CLocalMessagePool::releaseShort(CSerialMessage* a_poMessage)
{
    if (a_poMessage == nullptr)
        return;
    m_oMutex.lock();
    // The message must not be on the list already: clearing its link would cut off the messages
    // behind it.
    a_poMessage->setNext(nullptr);
    if (m_poShortTail == nullptr)
        m_poShortHead = a_poMessage;
    else
        m_poShortTail->setNext(a_poMessage);
    m_poShortTail = a_poMessage;
    m_oMutex.unlock();
}

void CLocalMessagePool::releaseLong(CSerialLongMessage* a_poMessage)
{
    if (a_poMessage == nullptr)
        return;
    m_oMutex.lock();
    a_poMessage->setNext(nullptr);
    if (m_poLongTail == nullptr)
        m_poLongHead = a_poMessage;
    else
        m_poLongTail->setNext(a_poMessage);
    m_poLongTail = a_poMessage;
    m_oMutex.unlock();
}

// The array sizes are not passed, so the arrays must hold at least SHORT_COUNT and LONG_COUNT
// messages.
CMessagePool::CMessagePool(CSerialMessage* a_poShort, CSerialLongMessage* a_poLong)
    : CLocalMessagePool(a_poShort, SHORT_COUNT, a_poLong, LONG_COUNT)
{
}

CMessagePool& CMessagePool::instance()
{
    // The arrays are built before the pool, so they outlive it at exit.
    static CSerialMessage s_aoShort[SHORT_COUNT];
    static CSerialLongMessage s_aoLong[LONG_COUNT];
    static CMessagePool s_oPool(s_aoShort, s_aoLong);
    return s_oPool;
}

} // namespace NSerialStack
