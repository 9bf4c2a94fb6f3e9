#ifndef QFT_SERIAL_MESSAGE_RING_H
#define QFT_SERIAL_MESSAGE_RING_H

#include <QtGlobal>

namespace NSerialStack
{

class CSerialMessage;

// A fixed ring of 12 slots for acknowledged messages waiting their turn.
// Equal indexes mean empty, so it holds at most 11. No lock of its own: its
// owner guards it.
class CMessageRing
{
public:
    static constexpr quint8 SLOT_COUNT = 12;

    CMessageRing();

    // False, and nothing stored, when the ring already holds 11.
    bool push(CSerialMessage* a_poMessage);
    CSerialMessage* front() const { return m_apoSlots[m_ui8Take]; }
    void pop();
    bool isEmpty() const { return m_ui8Put == m_ui8Take; }

private:
    static quint8 next(quint8 a_ui8Index) { return static_cast<quint8>((a_ui8Index + 1u) % SLOT_COUNT); }

    CSerialMessage* m_apoSlots[SLOT_COUNT];
    quint8 m_ui8Put;
    quint8 m_ui8Take;
};

} // namespace NSerialStack

#endif
