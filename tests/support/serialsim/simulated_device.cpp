/*
 * Plays the device end of a serial link on a pseudo terminal. One thread polls the line, collects
 * bytes into fixed-size frames, records each frame, acknowledges it where asked, and then either
 * handles a link command or delivers the data to the handler of its channel. Answers and
 * test-driven sends go through sendFrames, which applies the faults a test has set. m_oWriteMutex
 * keeps writes whole and is taken before m_oMutex, which guards settings, records and handlers.
 * Handlers are called without m_oMutex, and the calls under way are listed so that
 * setChannelHandler can wait for them.
 */
#include "serialsim/simulated_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace NSerialSim
{

namespace
{

// Steady clock, so a change of the system time moves no deadline; only differences between two
// values mean something.
std::uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Acknowledgements share the command class, so they are ruled out by type before their first
// payload byte is compared with a command.
bool SRecordedFrame::isCommand(std::uint8_t a_ui8Command) const
{
    return messageClass() == CLASS_CMD && ackType() != ACK_ACK && ackType() != ACK_NACK && payload()[0] == a_ui8Command;
}

bool SRecordedFrame::isAcknowledgement() const
{
    return messageClass() == CLASS_CMD && ackType() == ACK_ACK;
}

// The condition is tested before the deadline, so it is tried at least once even with a timeout of
// 0, and once more after the last sleep.
bool waitUntil(const std::function<bool()>& a_roCondition, std::uint32_t a_ui32TimeoutMs)
{
    const std::uint64_t ui64Deadline = nowMs() + a_ui32TimeoutMs;
    for (;;)
    {
        if (a_roCondition())
            return true;
        if (nowMs() >= ui64Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

CSimulatedDevice::CSimulatedDevice()
{
    start();
}

CSimulatedDevice::CSimulatedDevice(int a_iGivenMaster)
    : m_oPty(a_iGivenMaster)
{
    start();
}

// Without a valid terminal or wake pipe no thread is started, and hangUp then has nothing to join.
// The pipe does not block, which lets run drain it until it is empty.
void CSimulatedDevice::start()
{
    if (!m_oPty.isValid() || ::pipe2(m_aiWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_oThread = std::thread([this] { run(); });
}

CSimulatedDevice::~CSimulatedDevice()
{
    // Ends the thread before the pipe it polls is closed.
    hangUp();
    for (int& riHandle : m_aiWakePipe)
    {
        if (riHandle >= 0)
            ::close(riHandle);
        riHandle = -1;
    }
}

// Can be called again, as a joined thread is no longer joinable. It must not be called from a
// handler on the device thread, which would join itself.
void CSimulatedDevice::hangUp()
{
    if (m_oThread.joinable())
    {
        {
            std::lock_guard<std::mutex> oGuard(m_oMutex);
            // Set before the wake byte is written, so the woken thread finds it on its next round
            // instead of sleeping out its poll.
            m_bStop = true;
        }
        const char cWake = 1;
        (void)!::write(m_aiWakePipe[1], &cWake, 1);
        m_oThread.join();
    }
    // Waits for a write still under way on another thread before the terminal is closed.
    std::lock_guard<std::mutex> oWriteGuard(m_oWriteMutex);
    m_oPty.hangUp();
}

// 0 lets the device choose the rate from the offered mask; another value is answered as given.
void CSimulatedDevice::setResponseRate(std::uint8_t a_ui8RateBit)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui8ResponseRate = a_ui8RateBit;
}

void CSimulatedDevice::setBaudMask(std::uint8_t a_ui8Mask)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui8BaudMask = a_ui8Mask;
}

// A period of 0 stops the heartbeats. The thread is not woken, so a shorter period may take effect
// only after the current poll, at most 100 ms later.
void CSimulatedDevice::setHeartbeatPeriodMs(std::uint32_t a_ui32PeriodMs)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui32HeartbeatPeriodMs = a_ui32PeriodMs;
    m_ui64NextHeartbeatMs = nowMs() + a_ui32PeriodMs;
}

void CSimulatedDevice::setIgnoreConnectionRequests(bool a_bIgnore)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bIgnoreRequests = a_bIgnore;
}

// Stops what is sent with faults; frames are still received, recorded and delivered, and sendFrame
// and writeRaw still send.
void CSimulatedDevice::setSilent(bool a_bSilent)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bSilent = a_bSilent;
}

void CSimulatedDevice::loseAcknowledgements(std::uint32_t a_ui32Count)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    // Replaces what is left of an earlier count and does not add to it.
    m_ui32AcksToLose = a_ui32Count;
}

void CSimulatedDevice::corruptNextFrames(std::uint32_t a_ui32Count)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_ui32FramesToCorrupt = a_ui32Count;
}

void CSimulatedDevice::setNoise(bool a_bNoise)
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_bNoise = a_bNoise;
}

// A null handler empties the channel. On return no other thread is inside a handler call on any
// channel, so the old handler may be destroyed. The caller must not hold a lock that a running
// handler needs, or the wait never ends.
void CSimulatedDevice::setChannelHandler(std::uint8_t a_ui8Channel, CSimChannelHandler* a_poHandler)
{
    if (a_ui8Channel >= CHANNEL_COUNT)
        return;
    std::unique_lock<std::mutex> oGuard(m_oMutex);
    m_apoHandlers[a_ui8Channel] = a_poHandler;
    // Another thread may still be inside the handler just replaced (its
    // owner is about to destroy it). This thread's own calls are not waited
    // for: a handler that replaces itself would wait for itself.
    if (!othersInHandlerCallsLocked())
        return;
    const std::thread::id oSelf = std::this_thread::get_id();
    const bool bInCall = std::find(m_oHandlerCallers.begin(), m_oHandlerCallers.end(), oSelf) != m_oHandlerCallers.end();
    if (bInCall)
    {
        // A thread already waiting here from inside a call waits for this
        // thread's call to end, and this thread would wait for its.
        if (m_oReplacingInCall != std::thread::id())
        {
            std::fprintf(stderr, "CSimulatedDevice: two threads replace channel handlers from inside handler calls "
                                 "and would wait for each other for good\n");
            std::abort();
        }
        m_oReplacingInCall = oSelf;
    }
    // Waiting releases m_oMutex, which endHandlerCall needs to remove its entry.
    m_oHandlerCallsDone.wait(oGuard, [this] { return !othersInHandlerCallsLocked(); });
    if (bInCall)
        m_oReplacingInCall = std::thread::id();
}

// Called under the same lock in which the handler pointer was read. So a replacement either sees
// this call and waits for it, or the call already gets the new handler.
void CSimulatedDevice::beginHandlerCallLocked()
{
    m_oHandlerCallers.push_back(std::this_thread::get_id());
}

void CSimulatedDevice::endHandlerCall()
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        // Removes one entry only: a thread that calls disconnect from inside a handler is listed
        // twice, and its outer call must stay listed.
        const auto oCall = std::find(m_oHandlerCallers.begin(), m_oHandlerCallers.end(), std::this_thread::get_id());
        if (oCall != m_oHandlerCallers.end())
            m_oHandlerCallers.erase(oCall);
    }
    m_oHandlerCallsDone.notify_all();
}

bool CSimulatedDevice::othersInHandlerCallsLocked() const
{
    const std::thread::id oSelf = std::this_thread::get_id();
    return std::any_of(m_oHandlerCallers.begin(), m_oHandlerCallers.end(),
                       [oSelf](const std::thread::id& a_roCaller) { return a_roCaller != oSelf; });
}

bool CSimulatedDevice::isLinkUp() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_bLinkUp;
}

// Keeps the last rate after the link went down, since setLink stores a rate only when the link
// comes up.
std::uint8_t CSimulatedDevice::linkRate() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_ui8LinkRate;
}

std::vector<SRecordedFrame> CSimulatedDevice::frames() const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return m_oFrames;
}

void CSimulatedDevice::clearFrames()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    m_oFrames.clear();
}

// The predicate runs with m_oMutex held, so it must not call methods of this device that lock it,
// such as isLinkUp; the same holds for waitForFrame.
std::size_t CSimulatedDevice::countFrames(const TFramePredicate& a_roPredicate) const
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    return static_cast<std::size_t>(std::count_if(m_oFrames.begin(), m_oFrames.end(), a_roPredicate));
}

// Frames recorded earlier count too, so a test that wants a new one calls clearFrames first. On a
// timeout a_poFound is left untouched.
bool CSimulatedDevice::waitForFrame(const TFramePredicate& a_roPredicate, std::uint32_t a_ui32TimeoutMs,
                                    SRecordedFrame* a_poFound) const
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    const auto oDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(a_ui32TimeoutMs);
    for (;;)
    {
        const auto oFound = std::find_if(m_oFrames.begin(), m_oFrames.end(), a_roPredicate);
        if (oFound != m_oFrames.end())
        {
            if (a_poFound != nullptr)
                *a_poFound = *oFound;
            return true;
        }
        if (m_oFrameRecorded.wait_until(oLock, oDeadline) == std::cv_status::timeout)
        {
            // A frame may have been recorded just as the wait ran out, so look once more before
            // giving up.
            const auto oLate = std::find_if(m_oFrames.begin(), m_oFrames.end(), a_roPredicate);
            if (oLate == m_oFrames.end())
                return false;
            if (a_poFound != nullptr)
                *a_poFound = *oLate;
            return true;
        }
    }
}

std::uint8_t CSimulatedDevice::nextSequenceNumber()
{
    std::lock_guard<std::mutex> oGuard(m_oMutex);
    const std::uint8_t ui8Number = m_ui8Sequence;
    // The number has four bits in the frame header: 15 is followed by 0.
    m_ui8Sequence = static_cast<std::uint8_t>((m_ui8Sequence + 1) & 0x0F);
    return ui8Number;
}

// The write lock is held from building the bytes to writing them, so frames of two threads never
// mix. m_oMutex is released before the write, so a slow write does not block the setters. A caller
// must not hold m_oMutex.
bool CSimulatedDevice::sendFrames(const std::vector<TFrame>& a_roFrames, bool a_bWithFaults)
{
    std::lock_guard<std::mutex> oWriteGuard(m_oWriteMutex);
    std::vector<std::uint8_t> oBytes;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        if (m_bSilent && a_bWithFaults)
            return false;
        // Taken by value, so corruption changes only the copy that is sent.
        for (TFrame oFrame : a_roFrames)
        {
            if (a_bWithFaults && m_bNoise)
            {
                // A simple generator with a stored seed, so the same seed gives the same noise.
                // One to four bytes go before each frame.
                m_ui32NoiseSeed = m_ui32NoiseSeed * 1103515245u + 12345u;
                const std::uint32_t ui32Count = 1 + (m_ui32NoiseSeed >> 16) % 4;
                for (std::uint32_t ui32 = 0; ui32 < ui32Count; ++ui32)
                {
                    m_ui32NoiseSeed = m_ui32NoiseSeed * 1103515245u + 12345u;
                    std::uint8_t ui8Noise = static_cast<std::uint8_t>(m_ui32NoiseSeed >> 16);
                    // A start byte in the noise would begin a false frame and swallow bytes of the
                    // real one.
                    if (ui8Noise == START_BYTE)
                        ui8Noise = 0x5A;
                    oBytes.push_back(ui8Noise);
                }
            }
            if (a_bWithFaults && m_ui32FramesToCorrupt > 0)
            {
                --m_ui32FramesToCorrupt;
                // The payload is in bytes 2 to 13, so it stays as it was.
                oFrame[15] ^= 0x5A;
            }
            oBytes.insert(oBytes.end(), oFrame.begin(), oFrame.end());
        }
    }
    return m_oPty.write(oBytes.data(), oBytes.size());
}

// Bypasses silence, noise and corruption, and so also sends while the device is silent.
bool CSimulatedDevice::sendFrame(const TFrame& a_roFrame)
{
    return sendFrames({a_roFrame}, false);
}

bool CSimulatedDevice::writeRaw(const std::vector<std::uint8_t>& a_oBytes)
{
    std::lock_guard<std::mutex> oWriteGuard(m_oWriteMutex);
    return m_oPty.write(a_oBytes);
}

// Only asks: the link comes up when the program's response reaches handleCommand.
bool CSimulatedDevice::requestConnection(std::uint8_t a_ui8OfferedMask)
{
    return sendFrames({makeCommand(COMMAND_CONN_REQUEST, {0, 0, a_ui8OfferedMask})}, true);
}

bool CSimulatedDevice::disconnect()
{
    const bool bSent = sendFrames({makeCommand(COMMAND_DISCONNECT)}, true);
    // The link goes down even if the frame could not be sent, and the handlers hear of it on the
    // calling thread.
    setLink(false, 0);
    return bSent;
}

bool CSimulatedDevice::sendHeartbeat()
{
    return sendFrames({makeCommand(COMMAND_HEARTBEAT)}, true);
}

bool CSimulatedDevice::sendPayload(std::uint8_t a_ui8Channel, const std::vector<std::uint8_t>& a_oData, bool a_bAcknowledged)
{
    // The channel byte counts too, so 124 data bytes are the most that fit.
    const std::size_t uTotal = a_oData.size() + 1;
    if (uTotal > 125)
        return false;
    // Zero-padded to one of two sizes: 11 data bytes still go in a single frame of 12, while 12
    // data bytes make a long message.
    std::vector<std::uint8_t> oMessage(uTotal <= 12 ? 12 : 125, 0);
    oMessage[0] = a_ui8Channel;
    std::copy(a_oData.begin(), a_oData.end(), oMessage.begin() + 1);

    const std::uint8_t ui8Number = nextSequenceNumber();
    const std::uint8_t ui8Ack = a_bAcknowledged ? ACK_ARQ : ACK_NARQ;
    std::vector<TFrame> oFrames;
    if (uTotal <= 12)
    {
        oFrames.push_back(makeFrame(static_cast<std::uint8_t>(CLASS_DATA | ui8Ack | ui8Number), oMessage.data()));
    }
    else
    {
        // The first chunk carries 10 bytes and the others up to 11. A total of 21 gives 2 chunks
        // (10 + 11), 22 gives 3, and 125 gives 12.
        const std::size_t uChunks = uTotal / 11 + 1;
        for (std::size_t uChunk = 0; uChunk < uChunks; ++uChunk)
        {
            // Each chunk starts with its index; the first also carries the chunk count, which
            // costs it one message byte.
            std::uint8_t aui8Payload[12] = {static_cast<std::uint8_t>(uChunk)};
            if (uChunk == 0)
            {
                aui8Payload[1] = static_cast<std::uint8_t>(uChunks);
                std::copy(oMessage.begin(), oMessage.begin() + 10, aui8Payload + 2);
            }
            else
            {
                const std::size_t uStart = 10 + 11 * (uChunk - 1);
                // Limits only chunk 11, which starts at 10 + 11 * 10 = 120 and has 5 bytes left.
                const std::size_t uCount = std::min<std::size_t>(11, 125 - uStart);
                std::copy(oMessage.begin() + static_cast<std::ptrdiff_t>(uStart),
                          oMessage.begin() + static_cast<std::ptrdiff_t>(uStart + uCount), aui8Payload + 1);
            }
            oFrames.push_back(makeFrame(static_cast<std::uint8_t>(CLASS_LDAT | ui8Ack | ui8Number), aui8Payload));
        }
    }
    // Sent in one call, so no heartbeat or acknowledgement gets between the chunks.
    return sendFrames(oFrames, true);
}

// Handlers are told only about a real change, on the calling thread and without m_oMutex, so they
// may call back into the device. A repeated "up" still stores the rate and restarts the heartbeat
// period.
void CSimulatedDevice::setLink(bool a_bUp, std::uint8_t a_ui8Rate)
{
    CSimChannelHandler* apoHandlers[CHANNEL_COUNT];
    bool bChanged = false;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        bChanged = m_bLinkUp != a_bUp;
        m_bLinkUp = a_bUp;
        if (a_bUp)
        {
            m_ui8LinkRate = a_ui8Rate;
            m_ui64NextHeartbeatMs = nowMs() + m_ui32HeartbeatPeriodMs;
        }
        std::copy(std::begin(m_apoHandlers), std::end(m_apoHandlers), apoHandlers);
        if (bChanged)
            beginHandlerCallLocked();
    }
    if (!bChanged)
        return;
    for (CSimChannelHandler* poHandler : apoHandlers)
    {
        if (poHandler == nullptr)
            continue;
        if (a_bUp)
            poHandler->onLinkUp(*this);
        else
            poHandler->onLinkDown(*this);
    }
    endHandlerCall();
}

void CSimulatedDevice::run()
{
    for (;;)
    {
        // Upper limit of the wait, so changed settings are noticed without a wake-up.
        int iTimeout = 100;
        bool bHeartbeatDue = false;
        {
            std::lock_guard<std::mutex> oGuard(m_oMutex);
            if (m_bStop)
                return;
            if (m_bLinkUp && m_ui32HeartbeatPeriodMs != 0)
            {
                const std::uint64_t ui64Now = nowMs();
                if (ui64Now >= m_ui64NextHeartbeatMs)
                {
                    bHeartbeatDue = true;
                    // Counted from now and not from the missed time, so a delayed thread sends one
                    // heartbeat and no burst.
                    m_ui64NextHeartbeatMs = ui64Now + m_ui32HeartbeatPeriodMs;
                }
                else
                {
                    // A heartbeat due in 30 ms gives a timeout of 30, one due in 250 ms gives 100.
                    iTimeout = static_cast<int>(std::min<std::uint64_t>(100, m_ui64NextHeartbeatMs - ui64Now));
                }
            }
        }
        if (bHeartbeatDue)
        {
            sendHeartbeat();
            continue;
        }

        pollfd aoPoll[2] = {{m_oPty.masterHandle(), POLLIN, 0}, {m_aiWakePipe[0], POLLIN, 0}};
        const int iReady = ::poll(aoPoll, 2, iTimeout);
        // An interrupted poll counts as no event; any other error ends the thread.
        if (iReady < 0 && errno != EINTR)
            return;
        if (iReady <= 0)
            continue;
        if ((aoPoll[1].revents & POLLIN) != 0)
        {
            char acDrain[16];
            while (::read(m_aiWakePipe[0], acDrain, sizeof acDrain) > 0)
            {
            }
        }
        if ((aoPoll[0].revents & POLLIN) != 0)
        {
            std::uint8_t aui8Buffer[256];
            const ssize_t iRead = ::read(m_oPty.masterHandle(), aui8Buffer, sizeof aui8Buffer);
            // A failed read returns -1 and the loop does not run.
            for (ssize_t i = 0; i < iRead; ++i)
                handleByte(aui8Buffer[i]);
        }
        else if ((aoPoll[0].revents & (POLLHUP | POLLERR)) != 0)
        {
            // No program holds the line (cannot happen while the pty keeps
            // its own slave open); do not spin on it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

// A count of 0 means that no frame has begun. Once one has, bytes are taken as they come, so a
// start byte inside a frame is plain data.
void CSimulatedDevice::handleByte(std::uint8_t a_ui8Byte)
{
    if (m_uRxCount == 0 && a_ui8Byte != START_BYTE)
        return; // hunting for a start byte
    m_aui8RxFrame[m_uRxCount++] = a_ui8Byte;
    if (m_uRxCount < m_aui8RxFrame.size())
        return;
    m_uRxCount = 0;
    handleFrame(m_aui8RxFrame);
}

// Frames with a bad CRC are recorded too, so a test can see them, but they are neither
// acknowledged nor acted on. Waiters are woken before the answer goes out, so a test may see a
// frame ahead of its acknowledgement.
void CSimulatedDevice::handleFrame(const TFrame& a_roFrame)
{
    SRecordedFrame oRecord {a_roFrame, nowMs(), m_oPty.baudRate(), frameCrcOk(a_roFrame)};
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        m_oFrames.push_back(oRecord);
    }
    m_oFrameRecorded.notify_all();
    if (!oRecord.m_bCrcOk)
        return;

    switch (oRecord.messageClass())
    {
    case CLASS_CMD:
        // Acknowledged first, so that the acknowledgement precedes a connection response.
        if (oRecord.ackType() == ACK_ARQ)
            acknowledge(oRecord.sequenceNumber());
        if (oRecord.ackType() == ACK_NARQ || oRecord.ackType() == ACK_ARQ)
            handleCommand(a_roFrame);
        break;
    case CLASS_DATA:
        if (oRecord.ackType() == ACK_ARQ)
            acknowledge(oRecord.sequenceNumber());
        // The 12 payload bytes, channel byte first. Sequence numbers are not compared, so a frame
        // sent again after a lost acknowledgement is delivered again.
        deliver(std::vector<std::uint8_t>(a_roFrame.begin() + 2, a_roFrame.begin() + 14), oRecord.ackType() == ACK_ARQ);
        break;
    case CLASS_LDAT:
        handleLongChunk(a_roFrame);
        break;
    default:
        break;
    }
}

void CSimulatedDevice::handleCommand(const TFrame& a_roFrame)
{
    const std::uint8_t* pui8Payload = &a_roFrame[2];
    if (pui8Payload[1] != 1)
        return;
    switch (pui8Payload[0])
    {
    case COMMAND_CONN_REQUEST:
    {
        std::uint8_t ui8Rate = 0;
        std::uint8_t ui8Mask = 0;
        {
            // Held only to read the settings, because sendFrames and setLink lock m_oMutex
            // themselves.
            std::lock_guard<std::mutex> oGuard(m_oMutex);
            if (m_bIgnoreRequests)
                return;
            ui8Mask = m_ui8BaudMask;
            // A rate set by the test is used even if the program did not offer it. Otherwise only
            // rates in both masks count: 0x0C offered against a mask of 0x07 leaves 0x04.
            ui8Rate = m_ui8ResponseRate != 0 ? m_ui8ResponseRate : highestRateBit(pui8Payload[4] & m_ui8BaudMask);
        }
        if (ui8Rate == 0)
            return;
        // A silent device sends no response and so leaves the link as it was.
        if (sendFrames({makeCommand(COMMAND_CONN_RESPONSE, {0, 0, 0, ui8Rate, ui8Mask, 2})}, true))
            setLink(true, ui8Rate);
        break;
    }
    case COMMAND_CONN_RESPONSE:
        setLink(true, highestRateBit(pui8Payload[5]));
        break;
    case COMMAND_DISCONNECT:
        setLink(false, 0);
        break;
    default:
        break; // heartbeats are only recorded
    }
}

// Collects one long message at a time; a first chunk discards whatever was collected before. A
// count of 0 means that none is in progress, so later chunks are dropped until the next first
// chunk.
void CSimulatedDevice::handleLongChunk(const TFrame& a_roFrame)
{
    const std::uint8_t ui8Index = a_roFrame[2];
    const std::uint8_t ui8Number = a_roFrame[1] & 0x0F;
    if (ui8Index == 0)
    {
        const std::uint8_t ui8Count = a_roFrame[3];
        m_ui8LongCount = (ui8Count >= 1 && ui8Count <= 12) ? ui8Count : 0;
        m_ui8LongSequence = ui8Number;
        m_oLongMessage.assign(a_roFrame.begin() + 4, a_roFrame.begin() + 14);
        return; // a first chunk never completes a message
    }
    // The collected size proves the order: chunk 2 fits only after 10 + 11 = 21 bytes, so a
    // skipped or repeated chunk drops the message. The index is at least 1 here, so the
    // subtraction cannot wrap.
    if (m_ui8LongCount == 0 || ui8Number != m_ui8LongSequence || ui8Index >= m_ui8LongCount
        || m_oLongMessage.size() != 10u + 11u * (ui8Index - 1u))
    {
        m_ui8LongCount = 0; // out of order: drop the message
        return;
    }
    // The last possible chunk carries only payload bytes 120-124.
    const std::ptrdiff_t iBytes = ui8Index == 11 ? 5 : 11;
    m_oLongMessage.insert(m_oLongMessage.end(), a_roFrame.begin() + 3, a_roFrame.begin() + 3 + iBytes);
    if (ui8Index + 1 != m_ui8LongCount)
        return;
    m_ui8LongCount = 0;
    // The last chunk alone decides, and the whole message gets one acknowledgement.
    const bool bAcknowledged = (a_roFrame[1] & 0x30) == ACK_ARQ;
    if (bAcknowledged)
        acknowledge(ui8Number);
    deliver(m_oLongMessage, bAcknowledged);
}

// A lost acknowledgement uses up one count; the frame itself is handled as usual, so only the
// sender notices.
void CSimulatedDevice::acknowledge(std::uint8_t a_ui8Number)
{
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        if (m_ui32AcksToLose > 0)
        {
            --m_ui32AcksToLose;
            return;
        }
    }
    sendFrames({makeAcknowledgement(a_ui8Number)}, true);
}

// The first byte selects the channel and is not passed on. Data for a channel out of range or
// without a handler is dropped, although it was acknowledged if asked for.
void CSimulatedDevice::deliver(const std::vector<std::uint8_t>& a_oMessage, bool a_bAcknowledged)
{
    if (a_oMessage.empty())
        return;
    CSimChannelHandler* poHandler = nullptr;
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        if (a_oMessage[0] < CHANNEL_COUNT)
            poHandler = m_apoHandlers[a_oMessage[0]];
        if (poHandler != nullptr)
            beginHandlerCallLocked();
    }
    if (poHandler == nullptr)
        return;
    poHandler->onPayload(*this, std::vector<std::uint8_t>(a_oMessage.begin() + 1, a_oMessage.end()), a_bAcknowledged);
    endHandlerCall();
}

} // namespace NSerialSim
