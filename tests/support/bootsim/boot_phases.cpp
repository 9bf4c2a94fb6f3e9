/*
 * Plays the boot side of the handshake as phases that take turns on one line. The announcing phase
 * repeats its request until the tool answers, then leaves the bytes heard after that answer in the
 * session for the header phase. The header phase starts from those bytes, sends its header and
 * collects the tool's. Requests and answers are counted in the session, so surplus answers can be
 * told from the header. The session mutex is taken in short scopes and not across a blocking read,
 * so other threads can read the session meanwhile.
 */
#include "bootsim/boot_phases.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace NBootSim
{

namespace
{

// Its length also sets how much keepTail() keeps and how many bytes takeLateAnswers() asks for.
const std::string ANSWER = "QXFT";
const std::string END_OF_UPDATE = "KILL";

// Steady clock: deadlines do not move when the wall clock is set.
std::uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the tail of what the tool sent that may still begin an answer.
void keepTail(std::vector<std::uint8_t>& a_roHeard)
{
    // Called after a failed search, so at most the last three bytes can begin an answer: "QXF" at
    // the end of one read still matches when "T" opens the next. Of 64 bytes without a match, 3
    // stay.
    if (a_roHeard.size() > ANSWER.size())
        a_roHeard.erase(a_roHeard.begin(), a_roHeard.end() - static_cast<long>(ANSWER.size() - 1));
}

// Listens up to a_ui32Ms for "QXFT"; true when it came.
bool listenForAnswer(CBootLine& a_roLine, std::vector<std::uint8_t>& a_roHeard, std::uint32_t a_ui32Ms)
{
    const std::uint64_t ui64End = nowMs() + a_ui32Ms;
    // The body runs before the deadline is tested, so even a wait of 0 ms reads once and searches
    // what was already heard.
    do
    {
        const std::vector<std::uint8_t> oBytes = a_roLine.read(64, 1);
        a_roHeard.insert(a_roHeard.end(), oBytes.begin(), oBytes.end());
        const long lAt = findText(a_roHeard, ANSWER);
        if (lAt >= 0)
        {
            // Drops the answer and all before it but keeps what follows: "xQXFTKI" leaves "KI",
            // which may be the start of the tool's header.
            a_roHeard.erase(a_roHeard.begin(), a_roHeard.begin() + lAt + static_cast<long>(ANSWER.size()));
            return true;
        }
        keepTail(a_roHeard);
    } while (nowMs() < ui64End && !a_roLine.isStopped());
    return false;
}

// Called just before the write that completes a request, so whoever sees the request on the line
// finds it counted.
void countRequest(SBootSession& a_roSession, std::mutex& a_roSessionMutex)
{
    std::lock_guard<std::mutex> oLock(a_roSessionMutex);
    ++a_roSession.m_ui32Requests;
}

// A request repeated before the tool's answer came in is answered too (the
// tool answers every request it hears), and that answer comes before the
// tool's header: it is taken as one. A slow boot program repeats its
// request more often than a quick one.
void takeLateAnswers(CBootLine& a_roLine, std::vector<std::uint8_t>& a_roHeard, SBootSession& a_roSession,
                     std::mutex& a_roSessionMutex, std::uint32_t a_ui32TimeoutMs)
{
    // Ends when the answers match the requests, when the tool stays silent, or when other bytes
    // come. With 3 requests and 1 answer counted, up to two leading "QXFT" are removed.
    for (;;)
    {
        {
            // The scope releases the mutex before the read below, which may block for the whole
            // timeout.
            std::lock_guard<std::mutex> oLock(a_roSessionMutex);
            if (a_roSession.m_ui32Answers >= a_roSession.m_ui32Requests)
                return;
        }
        if (a_roHeard.size() < ANSWER.size())
        {
            // Asks just for the bytes missing from one answer, so nothing beyond these four is
            // taken off the line.
            const std::vector<std::uint8_t> oMore = a_roLine.read(ANSWER.size() - a_roHeard.size(), a_ui32TimeoutMs);
            a_roHeard.insert(a_roHeard.end(), oMore.begin(), oMore.end());
        }
        // Bytes that are no answer stay in a_roHeard; the caller takes them as the start of the
        // header.
        if (a_roHeard.size() < ANSWER.size() || !std::equal(ANSWER.begin(), ANSWER.end(), a_roHeard.begin()))
            return;
        a_roHeard.erase(a_roHeard.begin(), a_roHeard.begin() + static_cast<long>(ANSWER.size()));
        std::lock_guard<std::mutex> oLock(a_roSessionMutex);
        ++a_roSession.m_ui32Answers;
    }
}

} // namespace

// Gives the first match. An empty a_roText matches at 0, unless a_roBytes is empty too, which
// gives -1.
long findText(const std::vector<std::uint8_t>& a_roBytes, const std::string& a_roText)
{
    const auto oAt = std::search(a_roBytes.begin(), a_roBytes.end(), a_roText.begin(), a_roText.end());
    return oAt == a_roBytes.end() ? -1 : static_cast<long>(oAt - a_roBytes.begin());
}

EPhaseResult CSilentPhase::run(CBootLine& a_roLine, SBootSession&, std::mutex&)
{
    // Short reads let the loop notice a stop soon. The result ends the run, so phases added after
    // this one do not start.
    while (!a_roLine.isStopped())
        (void)a_roLine.read(256, 10);
    return E_PHASE_END;
}

CAnnouncePhase::CAnnouncePhase(SAnnounceOptions a_oOptions)
    : m_oOptions(std::move(a_oOptions))
{
}

EPhaseResult CAnnouncePhase::run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex)
{
    const std::uint64_t ui64Start = nowMs();
    std::vector<std::uint8_t> oHeard;
    bool bFirst = true;
    while (!a_roLine.isStopped())
    {
        // Tested once per round, so the phase can overrun by a round: with 250 ms and a period of
        // 100 ms it ends at about 300 ms, after three requests.
        if (m_oOptions.m_ui32GiveUpMs != 0 && nowMs() - ui64Start >= m_oOptions.m_ui32GiveUpMs)
            return E_PHASE_END;
        std::vector<std::uint8_t> oRequest(m_oOptions.m_strRequest.begin(), m_oOptions.m_strRequest.end());
        if (bFirst && m_oOptions.m_bStrayByte)
            oRequest.insert(oRequest.begin(), m_oOptions.m_ui8StrayByte);
        bFirst = false;
        if (m_oOptions.m_bSplitRequest)
        {
            // Splits before the last two characters, so a stray byte goes out with the first half:
            // 5 bytes make 3 and 2. The request needs at least two characters, as the subtraction
            // is unsigned.
            const std::size_t uHalf = oRequest.size() - 2;
            a_roLine.write(std::vector<std::uint8_t>(oRequest.begin(), oRequest.begin() + static_cast<long>(uHalf)));
            // An answer in the gap belongs to an earlier request, so this half-sent one is not
            // counted.
            if (listenForAnswer(a_roLine, oHeard, m_oOptions.m_ui32SplitGapMs))
                break;
            countRequest(a_roSession, a_roSessionMutex);
            a_roLine.write(std::vector<std::uint8_t>(oRequest.begin() + static_cast<long>(uHalf), oRequest.end()));
        }
        else
        {
            countRequest(a_roSession, a_roSessionMutex);
            a_roLine.write(oRequest);
        }
        if (listenForAnswer(a_roLine, oHeard, m_oOptions.m_ui32PeriodMs))
            break;
    }
    // A stop wins over an answer that came at the same moment; the session is then left as it was.
    if (a_roLine.isStopped())
        return E_PHASE_END;
    std::lock_guard<std::mutex> oLock(a_roSessionMutex);
    a_roSession.m_bAnswered = true;
    ++a_roSession.m_ui32Answers;
    a_roSession.m_oUnread = std::move(oHeard);
    return E_PHASE_NEXT;
}

CHeaderPhase::CHeaderPhase(SHeaderOptions a_oOptions)
    : m_oOptions(std::move(a_oOptions))
{
}

EPhaseResult CHeaderPhase::run(CBootLine& a_roLine, SBootSession& a_roSession, std::mutex& a_roSessionMutex)
{
    // Clamped to the bytes there are; a length of 20 with a 48-byte header sends the first 20.
    const std::size_t uLength = std::min(m_oOptions.m_uHeaderLength, m_oOptions.m_oHeader.size());
    const std::vector<std::uint8_t> oHeader(m_oOptions.m_oHeader.begin(),
                                            m_oOptions.m_oHeader.begin() + static_cast<long>(uLength));
    const std::vector<std::uint8_t> oRequest(m_oOptions.m_strRequest.begin(), m_oOptions.m_strRequest.end());
    std::vector<std::uint8_t> oHeard;
    {
        std::lock_guard<std::mutex> oLock(a_roSessionMutex);
        // Takes over what the announcing phase heard after the answer and leaves the session's
        // buffer empty.
        oHeard.swap(a_roSession.m_oUnread);
    }

    switch (m_oOptions.m_eRepeat)
    {
    case SHeaderOptions::E_REPEAT_NONE:
        a_roLine.write(oHeader);
        break;
    case SHeaderOptions::E_REPEAT_ALONE:
        countRequest(a_roSession, a_roSessionMutex);
        a_roLine.write(oRequest);
        // The header goes out even if no answer came in time. The answer then stays owed in the
        // counts, and takeLateAnswers() can still remove it.
        if (listenForAnswer(a_roLine, oHeard, m_oOptions.m_ui32AnswerTimeoutMs))
        {
            std::lock_guard<std::mutex> oLock(a_roSessionMutex);
            ++a_roSession.m_ui32Answers;
        }
        a_roLine.write(oHeader);
        break;
    case SHeaderOptions::E_REPEAT_WITH_HEADER:
    {
        // With "QXBL", 8 repeat bytes and a 48-byte header, the first write has 12 bytes and the
        // second the other 40.
        const std::size_t uFirst = std::min(m_oOptions.m_uRepeatHeaderBytes, oHeader.size());
        std::vector<std::uint8_t> oFirst = oRequest;
        oFirst.insert(oFirst.end(), oHeader.begin(), oHeader.begin() + static_cast<long>(uFirst));
        countRequest(a_roSession, a_roSessionMutex);
        a_roLine.write(oFirst);
        // The tool answers the repeated request before it reads on.
        if (listenForAnswer(a_roLine, oHeard, m_oOptions.m_ui32AnswerTimeoutMs))
        {
            std::lock_guard<std::mutex> oLock(a_roSessionMutex);
            ++a_roSession.m_ui32Answers;
        }
        a_roLine.write(std::vector<std::uint8_t>(oHeader.begin() + static_cast<long>(uFirst), oHeader.end()));
        break;
    }
    }
    {
        std::lock_guard<std::mutex> oLock(a_roSessionMutex);
        a_roSession.m_oHeaderSent = oHeader;
    }

    // Must come before the header is put together: a leftover "QXFT" would otherwise take its
    // first four bytes and shift the rest.
    takeLateAnswers(a_roLine, oHeard, a_roSession, a_roSessionMutex, m_oOptions.m_ui32AnswerTimeoutMs);
    // What came after the last answer already counts towards the header.
    std::vector<std::uint8_t> oAnswer = oHeard;
    if (oAnswer.size() < HEADER_LENGTH)
    {
        const std::vector<std::uint8_t> oMore =
            a_roLine.read(HEADER_LENGTH - oAnswer.size(), m_oOptions.m_ui32AnswerTimeoutMs);
        oAnswer.insert(oAnswer.end(), oMore.begin(), oMore.end());
    }
    // A short answer ends the run without storing anything in m_oToolHeader.
    if (oAnswer.size() < HEADER_LENGTH)
        return E_PHASE_END;
    // More than 48 bytes may have been heard already; the surplus is cut off.
    oAnswer.resize(HEADER_LENGTH);
    const bool bKilled = std::equal(END_OF_UPDATE.begin(), END_OF_UPDATE.end(), oAnswer.begin());
    std::lock_guard<std::mutex> oLock(a_roSessionMutex);
    a_roSession.m_oToolHeader = oAnswer;
    a_roSession.m_bKilled = bKilled;
    return bKilled ? E_PHASE_END : E_PHASE_NEXT;
}

} // namespace NBootSim
