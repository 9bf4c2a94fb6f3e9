#ifndef QFT_TESTS_SERIALSIM_SIMULATED_DEVICE_H
#define QFT_TESTS_SERIALSIM_SIMULATED_DEVICE_H

#include "serialsim/link_frame.h"
#include "serialsim/pseudo_terminal.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NSerialSim
{

// One frame the device received from the program.
struct SRecordedFrame
{
    TFrame m_aui8Bytes;
    std::uint64_t m_ui64TimeMs; // steady clock, milliseconds
    std::uint32_t m_ui32Baud;   // the line rate when it arrived
    bool m_bCrcOk;

    std::uint8_t messageClass() const { return m_aui8Bytes[1] & 0xC0; }
    std::uint8_t ackType() const { return m_aui8Bytes[1] & 0x30; }
    std::uint8_t sequenceNumber() const { return m_aui8Bytes[1] & 0x0F; }
    const std::uint8_t* payload() const { return &m_aui8Bytes[2]; }
    // A link command (CMD, not an acknowledgement) with that command byte.
    bool isCommand(std::uint8_t a_ui8Command) const;
    bool isAcknowledgement() const;
};

using TFramePredicate = std::function<bool(const SRecordedFrame&)>;

class CSimulatedDevice;

// The device side of one multiplexer channel: the extension point through
// which channel protocols (such as the data channel) are added to the
// simulated device. All calls come on the device's thread with no device
// lock held, so a handler may answer at once with sendPayload().
class CSimChannelHandler
{
public:
    virtual ~CSimChannelHandler() = default;

    // A complete data message for this channel arrived. a_oData is what
    // followed the channel byte: 11 bytes from a short message, 11 * c - 2
    // from a long one of c chunks, 124 at most (the link carries no
    // length).
    // a_bAcknowledged: the program asked for an acknowledgement (already
    // sent unless acknowledgements are being lost).
    virtual void onPayload(CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                           bool a_bAcknowledged) = 0;
    virtual void onLinkUp(CSimulatedDevice& /*a_roDevice*/) {}
    virtual void onLinkDown(CSimulatedDevice& /*a_roDevice*/) {}
};

// The device end of the serial link on the master side of a real
// pseudo-terminal: answers connection requests with a chosen rate,
// acknowledges, sends heartbeats while the link is up, can disconnect or
// request a link itself, records every frame the program sends, and
// injects faults. Its own thread reads the line; every setter and action
// may be called from any thread.
class CSimulatedDevice
{
public:
    static constexpr std::uint32_t CHANNEL_COUNT = 3;

    CSimulatedDevice();
    // Plays on a pty master opened elsewhere (see CPseudoTerminal); the
    // program then opens the owner's node for it, not portPath().
    explicit CSimulatedDevice(int a_iGivenMaster);
    ~CSimulatedDevice();
    CSimulatedDevice(const CSimulatedDevice&) = delete;
    CSimulatedDevice& operator=(const CSimulatedDevice&) = delete;

    bool isValid() const { return m_oPty.isValid(); }
    // The program opens this as its serial port.
    const std::string& portPath() const { return m_oPty.slavePath(); }
    // The line rate the program set on its end of the line.
    std::uint32_t portBaudRate() const { return m_oPty.baudRate(); }

    // Behaviour.
    // The rate bit the connection response names; 0 (the default) takes
    // the highest rate of the request's offer that the device's mask has.
    void setResponseRate(std::uint8_t a_ui8RateBit);
    // The device's baud mask (default 0x7F, every rate).
    void setBaudMask(std::uint8_t a_ui8Mask);
    // Heartbeat period while the link is up (default 1000 ms; 0: none).
    void setHeartbeatPeriodMs(std::uint32_t a_ui32PeriodMs);
    // No connection response to requests (the device reads but ignores).
    void setIgnoreConnectionRequests(bool a_bIgnore);

    // Faults.
    // Sends nothing at all (no answers, acknowledgements or heartbeats).
    void setSilent(bool a_bSilent);
    // The next n acknowledgements are not sent.
    void loseAcknowledgements(std::uint32_t a_ui32Count);
    // The next n frames go out with a broken CRC.
    void corruptNextFrames(std::uint32_t a_ui32Count);
    // One to four noise bytes (never 0xA7, which starts a frame) before
    // every frame sent.
    void setNoise(bool a_bNoise);

    // Actions; false when nothing was sent (silent, hung up).
    bool requestConnection(std::uint8_t a_ui8OfferedMask);
    bool disconnect();
    bool sendHeartbeat();
    // A data message for a channel: a short message for up to 11 bytes, a
    // long one for up to 124.
    bool sendPayload(std::uint8_t a_ui8Channel, const std::vector<std::uint8_t>& a_oData, bool a_bAcknowledged);
    // A frame exactly as given, without noise or corruption.
    bool sendFrame(const TFrame& a_roFrame);
    bool writeRaw(const std::vector<std::uint8_t>& a_oBytes);
    // Closes the line from the device side; the device is dead afterwards.
    void hangUp();

    // Null removes the channel's handler. A handler must stay alive while
    // installed; once this returns no other thread is inside a handler's
    // call any more (the device's thread, or one in disconnect()), so the
    // handler replaced may be destroyed at once. Calls under way on the
    // calling thread itself are not waited for: a handler may replace
    // itself from inside its own call. Two threads that both do so from
    // inside handler calls at once would wait for each other: the second
    // aborts the process with a message.
    void setChannelHandler(std::uint8_t a_ui8Channel, CSimChannelHandler* a_poHandler);

    // Observation.
    bool isLinkUp() const;
    // The rate bit of the current (or last) link.
    std::uint8_t linkRate() const;
    std::vector<SRecordedFrame> frames() const;
    void clearFrames();
    std::size_t countFrames(const TFramePredicate& a_roPredicate) const;
    // Waits until a recorded frame (also an earlier one) matches; copies it
    // to a_poFound when given.
    bool waitForFrame(const TFramePredicate& a_roPredicate, std::uint32_t a_ui32TimeoutMs,
                      SRecordedFrame* a_poFound = nullptr) const;

private:
    void start();
    void run();
    void handleByte(std::uint8_t a_ui8Byte);
    void handleFrame(const TFrame& a_roFrame);
    void handleCommand(const TFrame& a_roFrame);
    void handleLongChunk(const TFrame& a_roFrame);
    void acknowledge(std::uint8_t a_ui8Number);
    void deliver(const std::vector<std::uint8_t>& a_oMessage, bool a_bAcknowledged);
    // A call into handlers on the calling thread: begun under m_oMutex,
    // ended without it.
    void beginHandlerCallLocked();
    void endHandlerCall();
    bool othersInHandlerCallsLocked() const;
    void setLink(bool a_bUp, std::uint8_t a_ui8Rate);
    // Sends frames with the configured faults; one write lock for all.
    bool sendFrames(const std::vector<TFrame>& a_roFrames, bool a_bWithFaults);
    std::uint8_t nextSequenceNumber();

    CPseudoTerminal m_oPty;

    mutable std::mutex m_oMutex;
    mutable std::condition_variable m_oFrameRecorded;
    std::vector<SRecordedFrame> m_oFrames;
    std::uint8_t m_ui8ResponseRate = 0;
    std::uint8_t m_ui8BaudMask = 0x7F;
    std::uint32_t m_ui32HeartbeatPeriodMs = 1000;
    bool m_bIgnoreRequests = false;
    bool m_bSilent = false;
    std::uint32_t m_ui32AcksToLose = 0;
    std::uint32_t m_ui32FramesToCorrupt = 0;
    bool m_bNoise = false;
    bool m_bLinkUp = false;
    std::uint8_t m_ui8LinkRate = 0x01;
    std::uint64_t m_ui64NextHeartbeatMs = 0;
    std::uint8_t m_ui8Sequence = 1;
    CSimChannelHandler* m_apoHandlers[CHANNEL_COUNT] = {};
    // The thread of each call into handlers under way (a nested call is
    // there again), and their end. Handlers are called on the device's
    // thread and on any thread that calls disconnect().
    std::vector<std::thread::id> m_oHandlerCallers;
    std::condition_variable m_oHandlerCallsDone;
    // The thread waiting in setChannelHandler from inside a handler call
    // (a default id: none); there can be only one.
    std::thread::id m_oReplacingInCall;
    std::uint32_t m_ui32NoiseSeed = 12345;

    // Writes to the line, one sender at a time.
    std::mutex m_oWriteMutex;

    // Receive assembly, device thread only.
    TFrame m_aui8RxFrame {};
    std::size_t m_uRxCount = 0;
    std::vector<std::uint8_t> m_oLongMessage;
    std::uint8_t m_ui8LongCount = 0;
    std::uint8_t m_ui8LongSequence = 0;

    int m_aiWakePipe[2] = {-1, -1};
    bool m_bStop = false; // under m_oMutex
    std::thread m_oThread;
};

// Polls a condition every millisecond until it holds or the time is up.
bool waitUntil(const std::function<bool()>& a_roCondition, std::uint32_t a_ui32TimeoutMs);

} // namespace NSerialSim

#endif
