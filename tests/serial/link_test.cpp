// The whole serial road against the simulated device on a pseudo-terminal:
// driver task, protocol stack and multiplexer as the program runs them.
#include "link_fixture.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/simulated_device.h"

#include <gtest/gtest.h>

using namespace NSerialTest;
using NSerialMux::CSerialMux;
using NSerialSim::CSimulatedDevice;
using NSerialSim::SRecordedFrame;
using NSerialSim::waitUntil;
using NSerialStack::CSerialProtocolStack;

namespace
{

// The multiplexer and the protocol stack are single instances shared by all tests of the process;
// device, channels and runner are made anew for each. What a test sets in the shared ones
// therefore has to be set again in SetUp() or undone in TearDown().
class SerialLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NPlatform::setDebugOutputSink([](const std::string&) {});
        ASSERT_TRUE(m_oDevice.isValid());
        // The stack keeps its mask from one test to the next, so it is set each time; 0x01 offers
        // 9600 only.
        CSerialProtocolStack::instance().setBaudrateMask(0x01);
        m_roMux.setDataChannelHandler(&m_oChannel);
        m_oDevice.setChannelHandler(1, &m_oEcho);
    }

    void TearDown() override
    {
        // The link is closed before the handlers are removed, since the driver may deliver data or
        // a disconnect to them until then.
        m_oRunner.close();
        m_roMux.clearDataChannelHandler();
        m_oDevice.setChannelHandler(1, nullptr);
        NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
    }

    CSimulatedDevice m_oDevice;
    CSerialMux& m_roMux = CSerialMux::instance();
    CCollectingChannel m_oChannel;
    CEchoChannel m_oEcho {1};
    CLinkRunner m_oRunner;
};

// Values count up from a_ui8First and wrap after 255, so neighbouring bytes differ and a shifted
// or lost byte is noticed.
std::vector<quint8> pattern(std::size_t a_uCount, quint8 a_ui8First)
{
    std::vector<quint8> oData(a_uCount);
    for (std::size_t u = 0; u < a_uCount; ++u)
        oData[u] = static_cast<quint8>(a_ui8First + u);
    return oData;
}

} // namespace

TEST_F(SerialLink, OpensAt9600FollowsTheNamedRateCarriesDataAndCloses)
{
    // The tool offers only 9600, yet the device names 0x20 in its answer, and the tool has to
    // follow that to 230400.
    m_oDevice.setResponseRate(0x20);
    ASSERT_TRUE(m_oRunner.open(m_oDevice.portPath()));
    SRecordedFrame oRequest {};
    // A time limit of 0 is enough: the link is open, so the request must already be on record.
    ASSERT_TRUE(m_oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isCommand(1); }, 0, &oRequest));
    EXPECT_EQ(oRequest.m_ui32Baud, 9600u) << "the request goes out at 9600";
    EXPECT_EQ(oRequest.payload()[4], 0x01) << "offering 9600 only";
    // The device marks its link up only after its reply has gone out.
    EXPECT_TRUE(waitUntil([this] { return m_oDevice.isLinkUp(); }, 2000));
    EXPECT_TRUE(waitUntil([this] { return m_oDevice.portBaudRate() == 230400; }, 2000)) << m_oDevice.portBaudRate();

    // Both ways on channel 1: short, long, acknowledged or not.
    const std::vector<quint8> oShort = pattern(11, 0x10);
    // With the channel byte in front, 11 bytes just fill the 12-byte payload of a short message,
    // while 60 bytes need a long one.
    const std::vector<quint8> oLong = pattern(60, 0x40);
    ASSERT_TRUE(m_roMux.send(1, oShort.data(), static_cast<quint16>(oShort.size()), true));
    ASSERT_TRUE(m_roMux.send(1, oLong.data(), static_cast<quint16>(oLong.size()), true));
    ASSERT_TRUE(m_roMux.send(1, oShort.data(), 3, false));
    ASSERT_TRUE(waitUntil([this] { return m_oChannel.received().size() == 3; }, 3000));
    // The acknowledged short one first; the long one waited for its
    // acknowledgement (the unacknowledged one may overtake it).
    std::vector<std::vector<quint8>> oEchoes = m_oChannel.received();
    EXPECT_EQ(oEchoes[0], oShort);
    // 124 bytes are the 125 of a full long payload less the channel byte, which tells the long
    // echo from the short ones. The swap puts it last, whichever order the two came in.
    if (oEchoes[1].size() == 124u)
        std::swap(oEchoes[1], oEchoes[2]);
    // Only the 3 bytes that were sent are compared, because a short frame carries its whole
    // payload whatever the length.
    EXPECT_EQ(std::vector<quint8>(oEchoes[1].begin(), oEchoes[1].begin() + 3),
              std::vector<quint8>(oShort.begin(), oShort.begin() + 3));
    ASSERT_EQ(oEchoes[2].size(), 124u);
    EXPECT_TRUE(std::equal(oLong.begin(), oLong.end(), oEchoes[2].begin()));

    std::vector<SRecordedFrame> oData;
    for (const SRecordedFrame& roFrame : m_oDevice.frames())
    {
        // Leaves out the handshake, heartbeats and acknowledgements, which are all of class CMD.
        if (roFrame.messageClass() != NSerialSim::CLASS_CMD)
            oData.push_back(roFrame);
    }
    // One frame for each short message and six for the long one: channel byte and data make 61
    // bytes, five chunks hold 10 + 4 * 11 = 54 and six hold 65.
    ASSERT_EQ(oData.size(), 1u + 1u + 6u);
    EXPECT_EQ(oData[0].messageClass(), NSerialSim::CLASS_DATA);
    EXPECT_EQ(oData[0].ackType(), NSerialSim::ACK_ARQ);
    std::size_t uLongChunks = 0;
    for (const SRecordedFrame& roFrame : oData)
    {
        if (roFrame.messageClass() != NSerialSim::CLASS_LDAT)
            continue;
        ++uLongChunks;
        EXPECT_EQ(roFrame.ackType(), NSerialSim::ACK_ARQ);
        // The chunks share one number, which must differ from that of the short message so that
        // their acknowledgements can be told apart.
        EXPECT_NE(roFrame.sequenceNumber(), oData[0].sequenceNumber());
    }
    EXPECT_EQ(uLongChunks, 6u);

    // Closing: a disconnect at the link's rate, then back to 9600.
    m_oDevice.clearFrames();
    CSerialProtocolStack::instance().closeConnection();
    // Checked without waiting: the link is down and the handler told by the time closeConnection()
    // returns. Only the device's side below takes time.
    EXPECT_FALSE(m_roMux.isConnected());
    EXPECT_EQ(m_oChannel.disconnects(), 1);
    ASSERT_TRUE(m_oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isCommand(3); }, 2000));
    EXPECT_TRUE(waitUntil([this] { return m_oDevice.portBaudRate() == 9600; }, 2000));
    EXPECT_TRUE(waitUntil([this] { return !m_oDevice.isLinkUp(); }, 1000));
}

TEST_F(SerialLink, UnansweredHandshakeFailsAfterItsLimit)
{
    m_oDevice.setIgnoreConnectionRequests(true);
    EXPECT_FALSE(m_oRunner.open(m_oDevice.portPath()));
    EXPECT_TRUE(m_roMux.hasConnectFailed());
    // The limit is 1000 ms; 50 ms are allowed for timing, and the upper bound leaves room for a
    // slow machine.
    EXPECT_GE(m_oRunner.openTimeMs(), 950u);
    EXPECT_LT(m_oRunner.openTimeMs(), 2500u);
    EXPECT_EQ(m_oChannel.disconnects(), 0) << "handlers never saw a link";
    // Stopped and deleted as soon as the failure is reported, as the
    // connection code does; the driver thread may still be closing the
    // attempt then, and its disconnect must leave before the port closes.
    m_oRunner.close();
    EXPECT_TRUE(m_oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isCommand(3); }, 2000))
        << "the attempt ends with a disconnect";

    // The same port takes a new attempt, which the device now answers.
    m_oDevice.setIgnoreConnectionRequests(false);
    // The failed attempt must leave nothing behind in the shared stack and multiplexer that would
    // block a second one.
    EXPECT_TRUE(m_oRunner.open(m_oDevice.portPath()));
    EXPECT_FALSE(m_roMux.hasConnectFailed());
}

TEST_F(SerialLink, DeviceOpensAndClosesTheLinkItself)
{
    // No stack is passed, and the link then shows up in the shared instance. The runner is not
    // used, because the tool must not send a request of its own here.
    NSerialStack::COSSerialProtocolTask oTask(m_oDevice.portPath().c_str());
    ASSERT_FALSE(oTask.isOpenFailed());
    ASSERT_TRUE(m_oDevice.requestConnection(0x1F));
    ASSERT_TRUE(waitUntil([this] { return m_roMux.isConnected() && m_oDevice.isLinkUp(); }, 2000));
    // The device offers 0x1F and the tool's mask is 0x01, so 9600 is the one rate they have in
    // common.
    EXPECT_EQ(m_oDevice.linkRate(), 0x01) << "the tool accepts 9600 only";
    EXPECT_EQ(CSerialProtocolStack::instance().getLinkState(), 1u);
    SRecordedFrame oResponse {};
    ASSERT_TRUE(m_oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isCommand(2); }, 0, &oResponse));
    // Index 5 holds the chosen rate and index 6 the tool's own mask; both are 0x01 here.
    EXPECT_EQ(oResponse.payload()[5], 0x01);
    EXPECT_EQ(oResponse.payload()[6], 0x01);

    const std::vector<quint8> oData = pattern(20, 0);
    ASSERT_TRUE(m_oDevice.sendPayload(1, oData, true));
    ASSERT_TRUE(waitUntil([this] { return !m_oChannel.received().empty(); }, 2000));
    // Compares the 20 bytes sent and ignores what follows, since a long message arrives with a
    // length rounded up to whole chunks.
    EXPECT_TRUE(std::equal(oData.begin(), oData.end(), m_oChannel.received()[0].begin()));
    EXPECT_TRUE(m_oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isAcknowledgement(); }, 2000));

    ASSERT_TRUE(m_oDevice.disconnect());
    EXPECT_TRUE(waitUntil([this] { return !m_roMux.isConnected(); }, 2000));
    EXPECT_EQ(m_oChannel.disconnects(), 1);
    oTask.stopThread();
}

TEST_F(SerialLink, SurvivesNoiseAndBrokenFramesButNotALostAcknowledgement)
{
    m_oDevice.setNoise(true);
    m_oDevice.setResponseRate(0x10);
    ASSERT_TRUE(m_oRunner.open(m_oDevice.portPath())) << "the answer came behind noise";

    // Hits the first of the two payloads, so the one starting with 0xA0 is lost and 0xB0 must
    // arrive. Neither asks for an acknowledgement, so the loss does not end the link.
    m_oDevice.corruptNextFrames(1);
    ASSERT_TRUE(m_oDevice.sendPayload(1, pattern(5, 0xA0), false));
    ASSERT_TRUE(m_oDevice.sendPayload(1, pattern(5, 0xB0), false));
    ASSERT_TRUE(waitUntil([this] { return !m_oChannel.received().empty(); }, 2000));
    // Leaves time for the damaged payload to appear after all, which the exact count would then
    // reveal.
    NPlatform::sleepMs(50);
    ASSERT_EQ(m_oChannel.received().size(), 1u) << "the frame with the broken CRC is dropped";
    EXPECT_EQ(m_oChannel.received()[0][0], 0xB0);

    // No retransmission: an acknowledgement that never comes ends the link.
    m_oDevice.loseAcknowledgements(1);
    const std::uint64_t ui64Start = NPlatform::tickMs();
    const quint8 aui8Data[2] = {1, 2};
    ASSERT_TRUE(m_roMux.send(1, aui8Data, 2, true));
    ASSERT_TRUE(waitUntil([this] { return !m_roMux.isConnected(); }, 3000));
    // The link must hold for the 1000 ms acknowledge time-out, again with 50 ms allowed for
    // timing.
    EXPECT_GE(NPlatform::tickMs() - ui64Start, 950u);
    EXPECT_FALSE(m_roMux.hasConnectFailed()) << "a lost link, not a failed attempt";
}

TEST_F(SerialLink, HangUpOfTheDeviceEndsTheLink)
{
    ASSERT_TRUE(m_oRunner.open(m_oDevice.portPath()));
    const std::uint64_t ui64Start = NPlatform::tickMs();
    m_oDevice.hangUp();
    ASSERT_TRUE(waitUntil([this] { return !m_roMux.isConnected(); }, 2000));
    // Well below the 3000 ms heartbeat time-out, so it must be the hang-up itself that ended the
    // link.
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 1000u);
    EXPECT_EQ(m_oChannel.disconnects(), 1);
    const std::uint64_t ui64Close = NPlatform::tickMs();
    m_oRunner.close();
    // Closing must not wait for a port that can no longer send anything.
    EXPECT_LT(NPlatform::tickMs() - ui64Close, 1000u);
}
