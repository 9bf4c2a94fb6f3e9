/*
 * Tests the serial driver task in two ways. A fixture runs the real task with its own thread on
 * the slave end of a pseudo-terminal, while the test plays the device on the master end by writing
 * and reading raw 16-byte frames. A scripted task replaces the waits, timers and port input of the
 * portable loop, so that run() can be followed step by step without real time passing. Both use a
 * protocol stack of their own and a recording handler, which collects the connection states and
 * messages compared at the end. With the real task, results arrive from another thread, so the
 * tests poll for them before they compare.
 */
#include "recording_driver.h"
#include "test_frames.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "serial/message_pool.h"
#include "serial/os_serial_protocol_task.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/link_frame.h"
#include "serialsim/pseudo_terminal.h"
#include "serialsim/simulated_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

using namespace NSerialStack;
using NSerialSim::CPseudoTerminal;
using NSerialSim::waitUntil;
using NSerialTest::CRecordingHandler;
using NSerialTest::TFrame;
using NSerialTest::dataFrame;

namespace
{

// Gap n goes in front of frame n. Frames beyond the last gap follow without one, and gaps beyond
// the last frame are dropped, so nothing can be placed after the final frame.
std::vector<quint8> bytesOf(std::initializer_list<TFrame> a_oFrames, std::initializer_list<std::vector<quint8>> a_oGaps)
{
    std::vector<quint8> oBytes;
    auto oGap = a_oGaps.begin();
    for (const TFrame& roFrame : a_oFrames)
    {
        if (oGap != a_oGaps.end())
        {
            oBytes.insert(oBytes.end(), oGap->begin(), oGap->end());
            ++oGap;
        }
        oBytes.insert(oBytes.end(), roFrame.begin(), roFrame.end());
    }
    return oBytes;
}

// Counts the processor time of the whole process, which includes the driver thread; time spent
// asleep adds nothing. That makes it a measure of a thread that loops without waiting.
double cpuSeconds()
{
    timespec oNow {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &oNow);
    return static_cast<double>(oNow.tv_sec) + static_cast<double>(oNow.tv_nsec) / 1e9;
}

// The task is declared last because it holds references into the members above it: it must be the
// first to go, in TearDown() as well as in the order of destruction.
class DriverTask : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink may be called from the driver thread, hence the lock. It is installed before
        // the task exists so that text from the opening of the port is caught too.
        NPlatform::setDebugOutputSink([this](const std::string& a_rsText) {
            std::lock_guard<std::mutex> oGuard(m_oDebugMutex);
            m_sDebug += a_rsText;
        });
        ASSERT_TRUE(m_oPty.isValid());
        // Set before the task starts its work, so that no state or message is reported while there
        // is no handler.
        m_oStack.setMessageHandler(&m_oHandler);
        m_poTask = std::make_unique<COSSerialProtocolTask>(m_oPty.slavePath().c_str(), m_oStack);
        ASSERT_FALSE(m_poTask->isOpenFailed());
    }

    void TearDown() override
    {
        // The task goes first: as long as its thread lives it may write debug text, and the sink
        // uses members of this fixture.
        m_poTask.reset();
        NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
    }

    // Takes one frame off the line. If fewer than 16 bytes arrive in time the result is all zeros,
    // so a missing frame shows up as a failed comparison in the caller, not as an error here.
    TFrame readFrame(quint32 a_ui32TimeoutMs = 2000)
    {
        TFrame oFrame {};
        const std::vector<quint8> oBytes = m_oPty.read(16, a_ui32TimeoutMs);
        if (oBytes.size() == 16)
            std::copy(oBytes.begin(), oBytes.end(), oFrame.begin());
        return oFrame;
    }

    // The device asks for a link; the task's stack answers.
    void openByDevice(quint8 a_ui8Offer, quint8 a_ui8OwnMask, TFrame* a_poResponse = nullptr)
    {
        // The mask has to be in place before the request is written, because the driver thread may
        // answer at once.
        m_oStack.setBaudrateMask(a_ui8OwnMask);
        const TFrame oRequest = NSerialSim::makeCommand(NSerialSim::COMMAND_CONN_REQUEST, {0, 0, a_ui8Offer});
        ASSERT_TRUE(m_oPty.write(oRequest.data(), oRequest.size()));
        // The answer is read even if the caller does not want it. Left on the line, it would be
        // what the next readFrame() returns, for instance in place of the disconnect frame.
        const TFrame oResponse = readFrame();
        if (a_poResponse != nullptr)
            *a_poResponse = oResponse;
        ASSERT_TRUE(waitUntil([this] { return m_oStack.isConnected(); }, 2000));
    }

    // Returns a copy made under the lock, since the driver thread may append to the text at the
    // same time.
    std::string debugText()
    {
        std::lock_guard<std::mutex> oGuard(m_oDebugMutex);
        return m_sDebug;
    }

    std::mutex m_oDebugMutex;
    std::string m_sDebug;
    CPseudoTerminal m_oPty;
    CSerialProtocolStack m_oStack;
    CRecordingHandler m_oHandler;
    std::unique_ptr<COSSerialProtocolTask> m_poTask;
};

// The portable loop on scripted hooks: each wait hands out the next step,
// received bytes or the expiry of the timer with a given period; an empty
// script ends the loop. Run on the test's thread.
class CScriptedTask : public CSerialProtocolTask
{
public:
    // A step is one or the other: with a period other than 0 its bytes are ignored.
    struct SStep
    {
        std::vector<quint8> m_oBytes;
        quint32 m_ui32ExpiringPeriodMs; // 0: a step of bytes
    };

    explicit CScriptedTask(CSerialProtocolStack& a_roStack)
        : CSerialProtocolTask(a_roStack)
    {
    }

    void script(std::vector<SStep> a_oSteps) { m_oSteps = std::move(a_oSteps); }

    // Builds the frames as a driver would and throws them away. The result 0 means that more
    // chunks follow; any other result, completion or refusal, ends the loop. Having accepted the
    // message, the driver has to release it, which is done here at once because nothing is left to
    // be written.
    bool sendMessage(CSerialMessage* a_poMessage) override
    {
        quint8 aui8Frame[16];
        for (quint8 ui8Chunk = 0; a_poMessage->serializeFrame(aui8Frame, ui8Chunk) == 0; ++ui8Chunk)
        {
        }
        a_poMessage->release();
        return true;
    }

    void stopThread() override {}

    quint32 waitForEvent(TTimer& a_rpvTimer) override
    {
        if (m_oSteps.empty())
        {
            m_bEnd = true;
            return E_WAIT_STOP;
        }
        // A copy, not a reference: the erase that follows would leave a reference pointing at the
        // next step.
        const SStep oStep = m_oSteps.front();
        m_oSteps.erase(m_oSteps.begin());
        if (oStep.m_ui32ExpiringPeriodMs == 0)
        {
            // Appended behind what the loop has not read yet, so a frame can be spread over
            // several steps.
            m_oBytes.insert(m_oBytes.end(), oStep.m_oBytes.begin(), oStep.m_oBytes.end());
            return E_WAIT_RECEIVED;
        }
        // The timer is looked up by its period, whether it was started or not. If none with that
        // period exists the handle stays null, and if several do, the last slot wins. The step is
        // used up in each case.
        a_rpvTimer = nullptr;
        for (std::size_t u = 0; u < m_oTimers.size(); ++u)
        {
            if (m_oTimers[u].m_bCreated && m_oTimers[u].m_ui32Period == oStep.m_ui32ExpiringPeriodMs)
                a_rpvTimer = &m_oTimers[u];
        }
        return E_WAIT_TIMER;
    }

    quint32 bytesAvailable() override { return static_cast<quint32>(m_oBytes.size()); }

    quint32 read(quint8* a_pui8Buffer, quint32 a_ui32Count) override
    {
        // Hands out at most what is there; a short count is a normal result, and the rest of a
        // frame may come with a later step.
        const quint32 ui32Count = std::min<quint32>(a_ui32Count, bytesAvailable());
        std::copy(m_oBytes.begin(), m_oBytes.begin() + ui32Count, a_pui8Buffer);
        m_oBytes.erase(m_oBytes.begin(), m_oBytes.begin() + ui32Count);
        return ui32Count;
    }

    // Takes the first free slot and returns its address as the handle. The slots sit in a fixed
    // array, so a handle stays valid while other timers come and go. With all four in use the
    // error is 2 and the handle null.
    TTimer createTimer(quint32 a_ui32PeriodMs, quint8 /*a_ui8Periodic*/, quint8& a_rui8Error) override
    {
        for (STimer& roTimer : m_oTimers)
        {
            if (roTimer.m_bCreated)
                continue;
            roTimer = STimer {true, a_ui32PeriodMs};
            a_rui8Error = 0;
            return &roTimer;
        }
        a_rui8Error = 2;
        return nullptr;
    }

    bool deleteTimer(TTimer a_pvTimer) override
    {
        // The handle must be one that createTimer() returned. The slot is only marked free, so a
        // later timer may get the same address.
        static_cast<STimer*>(a_pvTimer)->m_bCreated = false;
        return true;
    }

    // Starting and stopping have no effect here, because expiry comes from the script and not from
    // a clock.
    bool startOsTimer(TTimer /*a_pvTimer*/) override { return true; }
    bool stopOsTimer(TTimer /*a_pvTimer*/) override { return true; }

private:
    struct STimer
    {
        bool m_bCreated;
        quint32 m_ui32Period;
    };

    std::vector<SStep> m_oSteps;
    std::vector<quint8> m_oBytes;
    std::array<STimer, 4> m_oTimers {};
};

// The range is half open: from 0 to 7 gives bytes 0 to 6. The caller must keep a_uFrom <= a_uTo <=
// 16.
std::vector<quint8> bytesOfFrame(const TFrame& a_roFrame, std::size_t a_uFrom = 0, std::size_t a_uTo = 16)
{
    return std::vector<quint8>(a_roFrame.begin() + a_uFrom, a_roFrame.begin() + a_uTo);
}

} // namespace

TEST(DriverTaskOpen, MissingPortFailsAndTheNewestTaskIsTheDriver)
{
    NPlatform::setDebugOutputSink([](const std::string&) {});
    CSerialProtocolStack oStack;
    auto poFirst = std::make_unique<COSSerialProtocolTask>("ttyQFT_missing_a", oStack);
    EXPECT_TRUE(poFirst->isOpenFailed());
    // A task becomes the stack's driver even if its port could not be opened, and a later task
    // takes its place.
    EXPECT_EQ(oStack.getDriver(), poFirst.get());
    auto poSecond = std::make_unique<COSSerialProtocolTask>("/dev/ttyQFT_missing_b", oStack);
    EXPECT_EQ(oStack.getDriver(), poSecond.get());

    CSerialMessage oMessage;
    // On refusal the message stays with the caller and is not marked as in use, so it needs no
    // release.
    EXPECT_FALSE(poSecond->sendMessage(&oMessage)) << "a failed task takes nothing";
    EXPECT_FALSE(oMessage.isInUse());
    EXPECT_EQ(oStack.establishConnection(), 2u) << "the refused request is reported";

    const std::uint64_t ui64Start = NPlatform::tickMs();
    poSecond.reset();
    // The first task still exists here but does not become the driver again.
    EXPECT_EQ(oStack.getDriver(), nullptr) << "deleting either leaves no driver";
    poFirst.reset();
    // Neither task has an open port to wait for, so deleting both must not run into a time limit.
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 200u);
    NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
}

TEST(DriverTaskLoop, AbandonsAFrameCutShortByTheHeartbeatTimeout)
{
    CSerialProtocolStack oStack;
    CRecordingHandler oHandler;
    oStack.setMessageHandler(&oHandler);
    CScriptedTask oTask(oStack);
    const TFrame oRequest = NSerialSim::makeCommand(NSerialSim::COMMAND_CONN_REQUEST, {0, 0, 0x01});
    const TFrame oCut = dataFrame(0x41, {1, 0x11});
    const TFrame oData = dataFrame(0x42, {1, 0x22});
    // The link opens, a frame breaks off after 7 bytes, the heartbeat
    // timeout closes the link; the next link must start on a fresh frame.
    oTask.script({{bytesOfFrame(oRequest), 0},
                  {bytesOfFrame(oCut, 0, 7), 0},
                  {{}, CSerialProtocolTask::HEARTBEAT_TIMEOUT_MS},
                  {bytesOfFrame(oRequest), 0},
                  {bytesOfFrame(oData), 0}});
    // Runs on this thread until the script is empty, so the results can be compared without
    // waiting.
    oTask.run();
    EXPECT_EQ(oHandler.states(), std::vector<quint32>({E_CONNECTION_ESTABLISHED, E_CONNECTION_TIMEOUT,
                                                       E_CONNECTION_CLOSED, E_CONNECTION_ESTABLISHED}));
    const std::vector<CRecordingHandler::SMessage> oMessages = oHandler.messages();
    ASSERT_EQ(oMessages.size(), 1u);
    EXPECT_EQ(oMessages[0].m_oPayload[1], 0x22);
}

TEST(DriverTaskLoop, AcknowledgeTimeoutKeepsTheByteRecordedWhenItsTimerWasMade)
{
    CSerialProtocolStack oStack;
    CRecordingHandler oHandler;
    oStack.setMessageHandler(&oHandler);
    CScriptedTask oTask(oStack);
    // Only the low byte of the parameter is kept: 0x17F becomes 0x7F, which is 127. The second
    // call finds the timer already made, so its 5 is not recorded.
    ASSERT_EQ(oTask.startTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT, 0x17F), 1u);
    ASSERT_EQ(oTask.startTimer(E_TIMERID_ACKNOWLEDGE_TIMEOUT, 5), 1u) << "a restart keeps 0x7F";
    oTask.script({{{}, CSerialProtocolTask::ACKNOWLEDGE_TIMEOUT_MS}});
    oTask.run();
    // Parameter 127 is the handshake's: its expiry is a failed attempt.
    EXPECT_EQ(oHandler.states(), std::vector<quint32>({E_CONNECTION_FAILED, E_CONNECTION_CLOSED}));
}

TEST(DriverTaskOpen, PortNamesForNumbers)
{
    EXPECT_STREQ(COSSerialProtocolTask::getPortName(7), "ttyS7");
    EXPECT_STREQ(COSSerialProtocolTask::getPortName(0), "ttyS0");
    EXPECT_STREQ(COSSerialProtocolTask::getPortName(255), "ttyS255");
    // 256 would become 0 in a quint8 and yield "ttyS0", so the range must be checked on the wider
    // number.
    EXPECT_EQ(COSSerialProtocolTask::getPortName(256), nullptr);
    EXPECT_EQ(COSSerialProtocolTask::getMinPortNumber(), 0u);
    EXPECT_EQ(COSSerialProtocolTask::getMaxPortNumber(), 255u);
}

TEST_F(DriverTask, AnswersOnTheOldRateThenSwitchesAndAssemblesFramesFromNoise)
{
    TFrame oResponse {};
    openByDevice(0x10, 0x1F, &oResponse);
    EXPECT_TRUE(NSerialSim::frameCrcOk(oResponse));
    // The upper half of the header byte holds the class (CMD) and the acknowledge type (NARQ). The
    // lower half is masked out because the sequence number depends on what was sent before.
    EXPECT_EQ(oResponse[1] & 0xF0, 0xC0);
    // The payload of the answer: command 2 first, then at index 5 the chosen rate 0x10 and at
    // index 6 the tool's own mask 0x1F. The four bytes not listed are zero.
    const quint8 aui8Expected[12] = {2, 1, 0, 0, 0, 0x10, 0x1F, 2};
    EXPECT_TRUE(std::equal(aui8Expected, aui8Expected + 12, oResponse.begin() + 2));
    EXPECT_TRUE(waitUntil([this] { return m_oPty.baudRate() == 115200; }, 2000)) << m_oPty.baudRate();
    // Noted once the port has taken the rate, a moment after the line shows it.
    EXPECT_TRUE(waitUntil([this] { return m_poTask->getCurrentBaudrate() == 0x10u; }, 2000))
        << m_poTask->getCurrentBaudrate();
    EXPECT_NE(debugText().find("Baudrate = 115200"), std::string::npos) << debugText();

    // A leading stray byte, two frames back to back, noise, a frame with a
    // broken CRC, then a good frame: three messages.
    TFrame oBroken = dataFrame(0x44, {1, 0xEE});
    // Flips one bit in the second CRC byte and leaves the content intact, so only the CRC check
    // can reject this frame.
    oBroken[15] ^= 1;
    const std::vector<quint8> oBytes = bytesOf(
        {dataFrame(0x41, {1, 0x11}), dataFrame(0x42, {1, 0x22}), oBroken, dataFrame(0x43, {1, 0x33})},
        {{0x00}, {}, {0x5A, 0x00, 0x13}, {}});
    ASSERT_TRUE(m_oPty.write(oBytes));
    ASSERT_TRUE(waitUntil([this] { return m_oHandler.messages().size() >= 3; }, 2000));
    // Gives the broken frame time to turn up as a fourth message; without the pause the count
    // could be compared too early.
    NPlatform::sleepMs(20);
    const std::vector<CRecordingHandler::SMessage> oMessages = m_oHandler.messages();
    ASSERT_EQ(oMessages.size(), 3u);
    EXPECT_EQ(oMessages[0].m_oPayload[1], 0x11);
    EXPECT_EQ(oMessages[1].m_oPayload[1], 0x22);
    EXPECT_EQ(oMessages[2].m_oPayload[1], 0x33);

    // A frame split over two writes is still one frame.
    const TFrame oSplit = dataFrame(0x45, {1, 0x44});
    ASSERT_TRUE(m_oPty.write(oSplit.data(), 7));
    // Lets the driver read the first 7 bytes on their own before the other 9 arrive.
    NPlatform::sleepMs(20);
    ASSERT_TRUE(m_oPty.write(oSplit.data() + 7, 9));
    ASSERT_TRUE(waitUntil([this] { return m_oHandler.messages().size() == 4; }, 2000));
    EXPECT_EQ(m_oHandler.messages()[3].m_oPayload[1], 0x44);
}

TEST_F(DriverTask, RefusesUnknownRateCodesAndReturnsTo9600AfterTheDisconnect)
{
    openByDevice(0x40, 0x7F);
    ASSERT_TRUE(waitUntil([this] { return m_oPty.baudRate() == 460800; }, 2000));
    EXPECT_EQ(m_poTask->setBaudrate(0x03), 1u);
    // A rate is taken over with some delay, so the pause gives a wrong change time to show before
    // the port is checked.
    NPlatform::sleepMs(150);
    EXPECT_EQ(m_oPty.baudRate(), 460800u) << "0x03 names no rate";
    EXPECT_EQ(m_poTask->getCurrentBaudrate(), 0x40u);

    m_oStack.closeConnection();
    // The disconnect has to reach the line before the rate falls back to 9600.
    const TFrame oDisconnect = readFrame();
    EXPECT_EQ(oDisconnect[2], 3);
    EXPECT_TRUE(waitUntil([this] { return m_oPty.baudRate() == 9600; }, 2000));
    EXPECT_EQ(m_oHandler.states().back(), E_CONNECTION_CLOSED);
}

TEST_F(DriverTask, StoppingWritesWhatIsQueuedAndThenTakesNoMore)
{
    // The messages live in these local arrays, so the driver must have released all of them before
    // the test returns; stopThread() below sees to that.
    CSerialMessage aoShort[5];
    CSerialLongMessage aoLong[1];
    CLocalMessagePool oPool(aoShort, 5, aoLong, 1);
    std::vector<CSerialMessage*> oMessages;
    for (int i = 0; i < 5; ++i)
        oMessages.push_back(oPool.allocate(2));
    // The first chunk carries 10 bytes and each later one 11: three chunks hold 32 bytes, too few
    // for 40, and four hold 43.
    oMessages.push_back(oPool.allocate(40)); // four chunks
    for (std::size_t u = 0; u < oMessages.size(); ++u)
    {
        // The first payload byte marks each message and appears as byte 2 of a short frame, which
        // shows the order on the line.
        oMessages[u]->getPayload()[0] = static_cast<quint8>(0x10 + u);
        ASSERT_TRUE(m_poTask->sendMessage(oMessages[u]));
    }
    CSerialMessage oQueued;
    oQueued.setInUse(); // as while it waits in a transmit list
    EXPECT_FALSE(m_poTask->sendMessage(&oQueued)) << "already queued";
    m_poTask->stopThread();

    // Five short messages of one frame each and four chunks make nine frames.
    const std::vector<quint8> oBytes = m_oPty.read(9 * 16, 2000);
    ASSERT_EQ(oBytes.size(), 9u * 16u);
    for (std::size_t u = 0; u < 5; ++u)
        EXPECT_EQ(oBytes[u * 16 + 2], 0x10 + u);
    EXPECT_EQ(oBytes[5 * 16 + 1] & 0xC0, 0x80);
    EXPECT_EQ(oBytes[8 * 16 + 2], 3) << "last chunk index";

    CSerialMessage oLate;
    EXPECT_FALSE(m_poTask->sendMessage(&oLate));
    // Every message went back to the pool after its last frame.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(oPool.allocate(1), nullptr);
    // The pool has a single long message, so this succeeds only if the driver has given it back.
    EXPECT_NE(oPool.allocate(100), nullptr);
}

TEST_F(DriverTask, HangUpEndsTheOpenLinkWithoutSpinning)
{
    openByDevice(0x01, 0x01);
    // Drops the state reported on opening, so that the comparison below sees only what the hang-up
    // causes.
    m_oHandler.clear();
    const double dCpuBefore = cpuSeconds();
    const std::uint64_t ui64Start = NPlatform::tickMs();
    m_oPty.hangUp();
    ASSERT_TRUE(waitUntil([this] { return !m_oStack.isConnected(); }, 2000));
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 500u) << "ends at once, not by the heartbeat timeout";
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_CLOSED}));
    NPlatform::sleepMs(400);
    // A thread spinning through the 400 ms pause would use about 0.4 s of processor time, twice
    // the limit.
    EXPECT_LT(cpuSeconds() - dCpuBefore, 0.2) << "the driver thread must not spin on the hung-up port";

    EXPECT_EQ(m_oStack.establishConnection(), 2u) << "the closed task takes no request";
    const std::uint64_t ui64Delete = NPlatform::tickMs();
    m_poTask.reset();
    // Deleting the task must also end its thread although the port is already gone.
    EXPECT_LT(NPlatform::tickMs() - ui64Delete, 1000u);
}

TEST_F(DriverTask, HangUpDuringTheHandshakeFailsItAtOnce)
{
    ASSERT_EQ(m_oStack.establishConnection(), 0u);
    // Once the request has been read, the handshake is known to be waiting for an answer that will
    // not come.
    const TFrame oRequest = readFrame();
    EXPECT_EQ(oRequest[2], 1);
    // Ended by the hang-up, sooner than the 1000 ms limit: the driver has
    // noticed the hang-up before anything is reported. (The count is
    // shared with the sink, which the driver thread may call until the
    // fixture removes it.)
    const auto poStatesWhenNoticed = std::make_shared<std::atomic<long>>(-1);
    NPlatform::setDebugOutputSink([this, poStatesWhenNoticed](const std::string& a_rsText) {
        // Set anew on each call, because a failed exchange overwrites it with the stored value.
        // Only the first notice replaces the -1; later ones find another value and leave it.
        long lUnset = -1;
        if (a_rsText.find("port hung up") != std::string::npos)
            poStatesWhenNoticed->compare_exchange_strong(lUnset, static_cast<long>(m_oHandler.states().size()));
    });
    m_oPty.hangUp();
    ASSERT_TRUE(waitUntil([this] { return m_oHandler.states().size() >= 2; }, 2000));
    // 0 means the notice came before any state was reported; -1 would mean that it never came.
    EXPECT_EQ(poStatesWhenNoticed->load(), 0);
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_FAILED, E_CONNECTION_CLOSED}));
}
