/*
 * Keeps bare pointers between a put and a take index; pop drops a message without releasing it.
 */
#include "serial/message_ring.h"

namespace NSerialStack
{

CMessageRing::CMessageRing()
    : m_apoSlots {}
    , m_ui8Put(0)
    , m_ui8Take(0)
{
}

bool CMessageRing::push(CSerialMessage* a_poMessage)
{
    // Put at 11 and take at 0 means full.
    if (next(m_ui8Put) == m_ui8Take)
        return false;
    m_apoSlots[m_ui8Put] = a_poMessage;
    m_ui8Put = next(m_ui8Put);
    return true;
}

void CMessageRing::pop()
{
    if (isEmpty())
        return;
    m_apoSlots[m_ui8Take] = nullptr;
    m_ui8Take = next(m_ui8Take);
}

} // namespace NSerialStack
