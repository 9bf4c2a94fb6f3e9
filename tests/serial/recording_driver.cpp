/*
 * Stands in for the driver and for the stack's user, and keeps a record of what passes through.
 * The driver turns each accepted message into frames and appends one entry per call to a single
 * list. Its queries about timers, rates and frames hold no state of their own but replay that
 * list, so their answers cover the time since the last clear(). The handler copies each message
 * and state it is given. Both guard their data with a mutex and return copies, so a test can read
 * while other threads call in.
 */
#include "recording_driver.h"

#include "serial/serial_long_message.h"

#include <algorithm>

namespace NSerialTest
{

using NSerialStack::CSerialMessage;

// Serialises chunk after chunk. A result of 0 stores the frame and goes on, 1 stores it and ends,
// and a larger one ends without storing. Twelve rounds are enough for the longest message of 125
// bytes. The message is released in each case, so the caller must not touch it afterwards.
std::vector<TFrame> CRecordingDriver::write(CSerialMessage* a_poMessage)
{
    std::vector<TFrame> oFrames;
    for (quint8 ui8Chunk = 0; ui8Chunk < 12; ++ui8Chunk)
    {
        TFrame oFrame {};
        const quint32 ui32Result = a_poMessage->serializeFrame(oFrame.data(), ui8Chunk);
        if (ui32Result <= 1)
            oFrames.push_back(oFrame);
        if (ui32Result != 0)
            break;
    }
    a_poMessage->release();
    return oFrames;
}

bool CRecordingDriver::sendMessage(CSerialMessage* a_poMessage)
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    // A refused message is neither marked nor released: it still belongs to the caller, who has to
    // give it back.
    if (m_bRefuse || a_poMessage->isInUse())
    {
        m_oCalls.push_back(SCall {E_REFUSED, 0, 0, {}});
        return false;
    }
    a_poMessage->setInUse();
    if (m_bHold)
    {
        m_oHeld.push_back(a_poMessage);
        // The entry of a held message has no frames. writeHeld() adds a second E_SEND entry with
        // them, so a held message appears twice in the record.
        m_oCalls.push_back(SCall {E_SEND, 0, 0, {}});
        return true;
    }
    m_oCalls.push_back(SCall {E_SEND, 0, 0, write(a_poMessage)});
    return true;
}

void CRecordingDriver::writeHeld()
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    std::vector<CSerialMessage*> oHeld;
    // Empties the member list before writing, so a message is written once and the loop does not
    // depend on a list that could change under it.
    oHeld.swap(m_oHeld);
    for (CSerialMessage* poMessage : oHeld)
        m_oCalls.push_back(SCall {E_SEND, 0, 0, write(poMessage)});
}

quint32 CRecordingDriver::setBaudrate(quint32 a_ui32Code)
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    m_oCalls.push_back(SCall {E_BAUD, a_ui32Code, 0, {}});
    return 1;
}

// No clock runs here. Expiry is played by the tests, which call the stack's timeout methods
// themselves.
quint32 CRecordingDriver::startTimer(quint32 a_ui32Id, quint32 a_ui32Parameter)
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    m_oCalls.push_back(SCall {E_START, a_ui32Id, a_ui32Parameter, {}});
    return 1;
}

quint32 CRecordingDriver::stopTimer(quint32 a_ui32Id)
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    m_oCalls.push_back(SCall {E_STOP, a_ui32Id, 0, {}});
    return 1;
}

std::vector<CRecordingDriver::SCall> CRecordingDriver::calls() const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    return m_oCalls;
}

// Forgets the history but not the held messages or the refuse and hold switches. A timer started
// before counts as not running afterwards, and lastBaudrate() goes back to 0.
void CRecordingDriver::clear()
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    m_oCalls.clear();
}

std::vector<TFrame> CRecordingDriver::frames() const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    std::vector<TFrame> oFrames;
    for (const SCall& roCall : m_oCalls)
        oFrames.insert(oFrames.end(), roCall.m_oFrames.begin(), roCall.m_oFrames.end());
    return oFrames;
}

// Replays starts and stops of this id, and the last one decides: start, stop, start gives true.
// Rate entries share the value field but are passed over by their kind.
bool CRecordingDriver::isTimerRunning(quint32 a_ui32Id) const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    bool bRunning = false;
    for (const SCall& roCall : m_oCalls)
    {
        if (roCall.m_ui32Value != a_ui32Id)
            continue;
        if (roCall.m_eKind == E_START)
            bRunning = true;
        else if (roCall.m_eKind == E_STOP)
            bRunning = false;
    }
    return bRunning;
}

// Gives the parameter of the latest start, even if the timer was stopped since. 0xFFFFFFFF means
// it was never started, as 0 can be a real parameter.
quint32 CRecordingDriver::timerParameter(quint32 a_ui32Id) const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    quint32 ui32Parameter = 0xFFFFFFFFu;
    for (const SCall& roCall : m_oCalls)
    {
        if (roCall.m_eKind == E_START && roCall.m_ui32Value == a_ui32Id)
            ui32Parameter = roCall.m_ui32Parameter;
    }
    return ui32Parameter;
}

quint32 CRecordingDriver::lastBaudrate() const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    quint32 ui32Code = 0;
    for (const SCall& roCall : m_oCalls)
    {
        if (roCall.m_eKind == E_BAUD)
            ui32Code = roCall.m_ui32Value;
    }
    return ui32Code;
}

// Finds the first matching call. Sends carry no value, so a_ui32Value is ignored for them. A
// missing call gives the largest size_t, which compares as later than any real index.
std::size_t CRecordingDriver::indexOf(EKind a_eKind, quint32 a_ui32Value) const
{
    std::lock_guard<std::recursive_mutex> oGuard(m_oMutex);
    for (std::size_t u = 0; u < m_oCalls.size(); ++u)
    {
        if (m_oCalls[u].m_eKind == a_eKind && (a_eKind == E_SEND || m_oCalls[u].m_ui32Value == a_ui32Value))
            return u;
    }
    return static_cast<std::size_t>(-1);
}

void CRecordingHandler::onMessage(CSerialMessage* a_poMessage)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    const quint8* pui8Payload = a_poMessage->getPayload();
    // Copies the whole capacity, while m_ui16Length keeps the stated length, so tests can also
    // look at bytes beyond it. The copy must come before the release below.
    m_oMessages.push_back(SMessage {a_poMessage->getMessageClass(), a_poMessage->getAckType(), a_poMessage->getLength(),
                                    std::vector<quint8>(pui8Payload, pui8Payload + a_poMessage->getMaxLength())});
    if (m_bKeep)
        m_oKept.push_back(a_poMessage);
    else
        a_poMessage->release();
}

void CRecordingHandler::onStateChanged(quint32 a_ui32State)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oStates.push_back(a_ui32State);
}

// Clearing the list makes a second call harmless, which matters because the stack fixture's
// TearDown calls it after tests that have already done so.
void CRecordingHandler::releaseKept()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    for (CSerialMessage* poMessage : m_oKept)
        poMessage->release();
    m_oKept.clear();
}

std::vector<CRecordingHandler::SMessage> CRecordingHandler::messages() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oMessages;
}

std::vector<quint32> CRecordingHandler::states() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oStates;
}

// Kept messages are not touched; they wait for releaseKept().
void CRecordingHandler::clear()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oMessages.clear();
    m_oStates.clear();
}

} // namespace NSerialTest
