/*
 * Drives a protocol stack with hand-made frames and timer expiries, and checks the frames, timer
 * calls, rates and notices that come out. Each test has its own stack object, with a recording
 * driver below and a recording handler above. A link is opened either by this side's request and a
 * response, or by a request from the peer; the two end in different link states and treat the
 * heartbeat differently. Message numbers come from a counter shared by the process, so tests read
 * a number from the sent frame instead of expecting a fixed one.
 */
#include "recording_driver.h"
#include "test_frames.h"

#include "platform/debug_output.h"
#include "serial/message_pool.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/link_frame.h"

#include <gtest/gtest.h>

#include <string>

using namespace NSerialStack;
using NSerialTest::CRecordingDriver;
using NSerialTest::CRecordingHandler;
using NSerialTest::TFrame;
using NSerialTest::dataFrame;

namespace
{

// Builds a response naming a rate, with a chosen second payload byte, which is 1 in a well-formed
// command. The frame is rebuilt after the change; otherwise it would be dropped as damaged (3)
// before its content was looked at.
TFrame response(quint8 a_ui8Rate, quint8 a_ui8Byte1 = 1)
{
    TFrame oFrame = NSerialSim::makeCommand(NSerialSim::COMMAND_CONN_RESPONSE, {0, 0, 0, a_ui8Rate, 0x7F, 2});
    oFrame[3] = a_ui8Byte1;
    return NSerialSim::makeFrame(oFrame[1], &oFrame[2]);
}

// The third value lands in payload byte 4, where a request carries its mask of offered rates.
TFrame request(quint8 a_ui8Offer)
{
    return NSerialSim::makeCommand(NSerialSim::COMMAND_CONN_REQUEST, {0, 0, a_ui8Offer});
}

class ProtocolStack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oStack.setDriver(&m_oDriver);
        m_oStack.setMessageHandler(&m_oHandler);
        // Collects the stack's debug text, because several refusals share the result 2 and differ
        // just in their message.
        NPlatform::setDebugOutputSink([this](const std::string& a_rsText) { m_sDebug += a_rsText; });
    }

    void TearDown() override
    {
        m_oHandler.releaseKept();
        // The sink refers to this fixture and is process-wide, so it must be gone before the
        // fixture is.
        NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
    }

    // Results met in these tests: 0 for a handled command or a chunk of an unfinished message, 1
    // for a complete data message, 2 for a command turned down, 3 for a damaged frame, 5 for a bad
    // chunk count, 6 for a header without a class and 7 when no message is free.
    quint32 receive(const TFrame& a_roFrame) { return m_oStack.handleReceivedFrame(a_roFrame.data(), false); }

    // This side opens the link; the peer names the rate.
    void openByOwnRequest(quint8 a_ui8Rate = E_BAUDRATE_9600)
    {
        // Ends in link state 2, the state for a link this side asked for. Both records are
        // cleared, so the test sees neither the handshake nor its notice.
        ASSERT_EQ(m_oStack.establishConnection(), 0u);
        ASSERT_EQ(receive(response(a_ui8Rate)), 0u);
        ASSERT_EQ(m_oStack.getLinkState(), 2u);
        m_oDriver.clear();
        m_oHandler.clear();
    }

    // Ends in link state 1, the state for a link the peer asked for. In this state any received
    // frame restarts the heartbeat timeout.
    void openByPeerRequest()
    {
        ASSERT_EQ(receive(request(E_BAUDRATE_9600)), 0u);
        ASSERT_EQ(m_oStack.getLinkState(), 1u);
        m_oDriver.clear();
        m_oHandler.clear();
    }

    CSerialProtocolStack m_oStack;
    CRecordingDriver m_oDriver;
    CRecordingHandler m_oHandler;
    std::string m_sDebug;
    CSerialMessage m_aoShort[3];
    CSerialLongMessage m_aoLong[2];
    // A small pool for messages the tests send. With three short and two long ones, a message that
    // is not given back soon shows as a null allocation.
    CLocalMessagePool m_oPool {m_aoShort, 3, m_aoLong, 2};
};

} // namespace

TEST_F(ProtocolStack, OwnRequestArmsItsLimitFirstAndFollowsTheNamedRate)
{
    ASSERT_EQ(m_oStack.establishConnection(), 0u);
    // The limit runs before the request can be answered.
    EXPECT_LT(m_oDriver.indexOf(CRecordingDriver::E_START, E_TIMERID_ACKNOWLEDGE_TIMEOUT),
              m_oDriver.indexOf(CRecordingDriver::E_SEND, 0));
    // 127 marks the limit of a connection request. For an acknowledged message the parameter is
    // its number, 0 to 15.
    EXPECT_EQ(m_oDriver.timerParameter(E_TIMERID_ACKNOWLEDGE_TIMEOUT), 127u);
    const std::vector<TFrame> oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 1u);
    EXPECT_EQ(oFrames[0][1] & 0xF0, 0xC0) << "CMD, no acknowledgement requested";
    const quint8 aui8Request[12] = {1, 1, 0, 0, 0x01};
    // The initialiser leaves the remaining bytes zero, so the comparison also demands that the
    // unused part of the payload is zero.
    EXPECT_TRUE(std::equal(aui8Request, aui8Request + 12, oFrames[0].begin() + 2));
    // Sending the request does not change the state; the link counts as open only when a valid
    // answer arrives.
    EXPECT_EQ(m_oStack.getLinkState(), 0u);
    EXPECT_TRUE(m_oHandler.states().empty());

    // Answers that name no rate or break the format change nothing.
    EXPECT_EQ(receive(response(0x00)), 2u);
    EXPECT_EQ(receive(response(0x08, 0)), 2u);
    // A rejected answer must leave the limit running, so that a good answer can still open the
    // link or the attempt can time out.
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    EXPECT_FALSE(m_oStack.isConnected());

    // 57600 although only 9600 was offered.
    EXPECT_EQ(receive(response(0x08)), 0u);
    EXPECT_FALSE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    EXPECT_EQ(m_oDriver.lastBaudrate(), 0x08u);
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_HEARTBEAT_TIMEOUT));
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_HEARTBEAT_TRIGGER));
    EXPECT_EQ(m_oStack.getLinkState(), 2u);
    EXPECT_TRUE(m_oStack.isConnected());
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_ESTABLISHED}));
}

TEST_F(ProtocolStack, UnansweredRequestFailsThenClosesWithADisconnect)
{
    ASSERT_EQ(m_oStack.establishConnection(), 0u);
    // Removes the request from the record, so the single frame found below belongs to the closing.
    m_oDriver.clear();
    m_oStack.handleAcknowledgeTimeout(127);
    // The failure is reported before the closing, an order that users of the notices can rely on.
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_FAILED, E_CONNECTION_CLOSED}));
    const std::vector<TFrame> oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 1u);
    EXPECT_EQ(oFrames[0][2], 3) << "disconnect";
    // Closing stops the three timers whether they were running or not: the heartbeat timers were
    // never started in this attempt.
    for (quint32 ui32Id : {0u, 1u, 2u})
        EXPECT_NE(m_oDriver.indexOf(CRecordingDriver::E_STOP, ui32Id), std::size_t(-1)) << ui32Id;
    // The rate falls back to 0x01, the code a new handshake starts with.
    EXPECT_EQ(m_oDriver.lastBaudrate(), 0x01u);
    EXPECT_EQ(m_oStack.getLinkState(), 0u);
}

TEST_F(ProtocolStack, RefusesToOpenWithoutDriverOrWhileTheCommandIsQueued)
{
    m_oStack.setDriver(nullptr);
    EXPECT_EQ(m_oStack.establishConnection(), 2u);
    m_oStack.setDriver(&m_oDriver);
    // While the driver holds the command, its message stays in use. A second attempt cannot reuse
    // it and is refused with 2.
    m_oDriver.holdMessages(true);
    EXPECT_EQ(m_oStack.establishConnection(), 0u);
    EXPECT_EQ(m_oStack.establishConnection(), 2u);
    EXPECT_EQ(m_sDebug, "CSerialProtocolStack::establishConnection: Tx message is in use.");
    m_oDriver.writeHeld();
    EXPECT_EQ(m_oStack.establishConnection(), 0u) << "written and released: usable again";
}

TEST_F(ProtocolStack, AnswersAPeersRequestWithTheBestCommonRate)
{
    // The answer is chosen from the bits set in both masks. 0x20 and 0x01 share none, so nothing
    // is sent and the link stays closed.
    m_oStack.setBaudrateMask(0x01);
    EXPECT_EQ(receive(request(0x20)), 2u) << "no common rate";
    EXPECT_TRUE(m_oDriver.frames().empty());

    EXPECT_EQ(receive(request(0x1F)), 0u);
    const std::vector<TFrame> oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 1u);
    // Payload byte 5 is the chosen rate: 0x1F and 0x01 have just 0x01 in common.
    const quint8 aui8Response[12] = {2, 1, 0, 0, 0, 0x01, 0x01, 2};
    EXPECT_TRUE(std::equal(aui8Response, aui8Response + 12, oFrames[0].begin() + 2));
    EXPECT_EQ(m_oDriver.lastBaudrate(), 0x01u);
    EXPECT_EQ(m_oStack.getLinkState(), 1u);
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_ESTABLISHED}));

    m_oStack.setBaudrateMask(0x3F);
    m_oDriver.clear();
    EXPECT_EQ(receive(request(0x1F)), 0u) << "a new request while open is answered again";
    // Now 0x3F and 0x1F share 0x1F, and the highest common bit, 0x10, is taken. Payload byte 5 is
    // frame byte 7.
    EXPECT_EQ(m_oDriver.frames().at(0)[2 + 5], 0x10);
    EXPECT_EQ(m_oDriver.lastBaudrate(), 0x10u);
}

TEST_F(ProtocolStack, APeersRequestEndsTheOwnPendingAttempt)
{
    ASSERT_EQ(m_oStack.establishConnection(), 0u);
    ASSERT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    // Both sides have asked at the same time. The peer's request wins, and the limit of the own
    // attempt has to be stopped with it.
    EXPECT_EQ(receive(request(0x01)), 0u);
    EXPECT_FALSE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT))
        << "the handshake limit would tear the new link down";
    EXPECT_TRUE(m_oStack.isConnected());
}

// With an acknowledged message under way, further ones are accepted with 0 but wait in a queue.
// The matching acknowledgement sends the next one and moves the timer on to its number.
TEST_F(ProtocolStack, SendsOneAcknowledgedMessageAtATime)
{
    openByOwnRequest();
    CSerialMessage* poFirst = m_oPool.allocate(5);
    CSerialMessage* poSecond = m_oPool.allocate(5);
    poFirst->setAckType(E_ACKTYPE_ARQ);
    poSecond->setAckType(E_ACKTYPE_ARQ);
    poFirst->getPayload()[0] = 0xA1;
    poSecond->getPayload()[0] = 0xB2;

    ASSERT_EQ(m_oStack.sendMessage(poFirst), 0u);
    ASSERT_EQ(m_oStack.sendMessage(poSecond), 0u);
    std::vector<TFrame> oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 1u) << "the second waits for the first one's acknowledgement";
    const quint8 ui8First = oFrames[0][1] & 0x0F;
    // 0x40 for the DATA class plus 0x10 for the requested acknowledgement.
    EXPECT_EQ(oFrames[0][1] & 0xF0, 0x50);
    EXPECT_EQ(oFrames[0][2], 0xA1);
    EXPECT_EQ(m_oDriver.timerParameter(E_TIMERID_ACKNOWLEDGE_TIMEOUT), ui8First);

    // Adding 7 modulo 16 gives a number that differs from the first whatever it was: 12 becomes 3.
    receive(NSerialSim::makeAcknowledgement(static_cast<quint8>((ui8First + 7) & 0x0F)));
    EXPECT_EQ(m_oDriver.frames().size(), 1u) << "an acknowledgement of another number moves nothing";

    receive(NSerialSim::makeAcknowledgement(ui8First));
    oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 2u);
    const quint8 ui8Second = oFrames[1][1] & 0x0F;
    // Numbers follow each other modulo 16, so 15 is followed by 0.
    EXPECT_EQ(ui8Second, (ui8First + 1) & 0x0F);
    EXPECT_EQ(oFrames[1][2], 0xB2);
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    EXPECT_EQ(m_oDriver.timerParameter(E_TIMERID_ACKNOWLEDGE_TIMEOUT), ui8Second);

    receive(NSerialSim::makeAcknowledgement(ui8Second));
    EXPECT_FALSE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    // Nothing outstanding now: the next goes straight out.
    CSerialMessage* poThird = m_oPool.allocate(1);
    poThird->setAckType(E_ACKTYPE_ARQ);
    EXPECT_EQ(m_oStack.sendMessage(poThird), 0u);
    EXPECT_EQ(m_oDriver.frames().size(), 3u);
}

// A closed link has no queue to wait in. The first message goes out, and the second is refused
// with 2 instead of being held back.
TEST_F(ProtocolStack, AcknowledgedMessagesWhileClosedGoOutOnlyWithNothingOutstanding)
{
    CSerialMessage* poFirst = m_oPool.allocate(2);
    CSerialMessage* poSecond = m_oPool.allocate(2);
    poFirst->setAckType(E_ACKTYPE_ARQ);
    poSecond->setAckType(E_ACKTYPE_ARQ);
    EXPECT_EQ(m_oStack.sendMessage(poFirst), 0u);
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT));
    EXPECT_EQ(m_oStack.sendMessage(poSecond), 2u);
    // Refused and released: the pool has all three short messages back
    // (the first was written and released by the driver).
    EXPECT_NE(m_oPool.allocate(1), nullptr);
    EXPECT_NE(m_oPool.allocate(1), nullptr);
    EXPECT_NE(m_oPool.allocate(1), nullptr);
    EXPECT_EQ(m_oPool.allocate(1), nullptr);
}

TEST_F(ProtocolStack, MessagesTheDriverRefusesGoBackToTheirPool)
{
    openByOwnRequest();
    m_oDriver.refuseMessages(true);
    for (quint32 ui32AckType : {quint32(E_ACKTYPE_NARQ), quint32(E_ACKTYPE_ARQ)})
    {
        for (int i = 0; i < 5; ++i)
        {
            // Sixty bytes need a long message, and the pool has two. If refusals were not
            // released, the third round would already get null.
            CSerialMessage* poMessage = m_oPool.allocate(60);
            ASSERT_NE(poMessage, nullptr) << "the pool drained after " << i << " refusals";
            poMessage->setAckType(ui32AckType);
            EXPECT_EQ(m_oStack.sendMessage(poMessage), 2u);
        }
    }
    EXPECT_FALSE(m_oDriver.isTimerRunning(E_TIMERID_ACKNOWLEDGE_TIMEOUT)) << "nothing went out to wait for";

    m_oDriver.refuseMessages(false);
    CSerialMessage* poMessage = m_oPool.allocate(1);
    poMessage->setAckType(E_ACKTYPE_ARQ);
    EXPECT_EQ(m_oStack.sendMessage(poMessage), 0u) << "a refusal left nothing outstanding";
    // This is the check that counts: had a refused message been left as outstanding, sendMessage()
    // would still return 0 but put the new one in the queue, and no frame would appear.
    EXPECT_EQ(m_oDriver.frames().size(), 1u);
}

TEST_F(ProtocolStack, DropsBadFramesAndAcknowledgesDataEvenWhileClosed)
{
    TFrame oData = dataFrame(0x56, {1, 0x42}); // DATA, ARQ, number 6
    TFrame oBroken = oData;
    // Flips one bit without rebuilding the frame, so it no longer passes the check and must not be
    // acknowledged.
    oBroken[9] ^= 0x10;
    EXPECT_EQ(receive(oBroken), 3u);
    EXPECT_TRUE(m_oDriver.frames().empty());

    // The result is 1 although nothing reaches the handler: the frame was read completely, and the
    // closed link just stops the delivery.
    EXPECT_EQ(receive(oData), 1u);
    EXPECT_TRUE(m_oHandler.messages().empty()) << "no delivery while closed";
    ASSERT_EQ(m_oDriver.frames().size(), 1u);
    EXPECT_EQ(m_oDriver.frames()[0], NSerialSim::makeAcknowledgement(6)) << "but still acknowledged";

    // The top two header bits are 00, which is none of the classes DATA (01), LDAT (10) and CMD
    // (11).
    const TFrame oNoClass = dataFrame(0x06, {});
    EXPECT_EQ(receive(oNoClass), 6u);
}

TEST_F(ProtocolStack, DeliversDataOnceOpenAndSkipsAcknowledgingWhileTheAckIsQueued)
{
    openByPeerRequest();
    // 0x43 is DATA number 3 without the acknowledgement bit 0x10, so it is delivered and no frame
    // goes back.
    EXPECT_EQ(receive(dataFrame(0x43, {1, 2, 3})), 1u);
    std::vector<CRecordingHandler::SMessage> oMessages = m_oHandler.messages();
    ASSERT_EQ(oMessages.size(), 1u);
    EXPECT_EQ(oMessages[0].m_ui32Class, E_MESSAGECLASS_DATA);
    EXPECT_EQ(oMessages[0].m_oPayload[2], 3);
    EXPECT_TRUE(m_oDriver.frames().empty());

    m_oDriver.holdMessages(true);
    EXPECT_EQ(receive(dataFrame(0x54, {1})), 1u);
    // The acknowledgement of number 4 is still held by the driver, so number 5 gets none. The
    // message is delivered anyway, which makes three with the first.
    EXPECT_EQ(receive(dataFrame(0x55, {1})), 1u);
    EXPECT_EQ(m_sDebug, "Ack message is in use.");
    EXPECT_EQ(m_oHandler.messages().size(), 3u) << "delivered all the same";
    m_oDriver.writeHeld();
    ASSERT_EQ(m_oDriver.frames().size(), 1u);
    EXPECT_EQ(m_oDriver.frames()[0], NSerialSim::makeAcknowledgement(4));
}

TEST_F(ProtocolStack, RestartsTheHeartbeatTimeoutOnAnyFrameOnlyWhenThePeerOpened)
{
    openByPeerRequest();
    EXPECT_EQ(receive(dataFrame(0x41, {1})), 1u);
    // The record was cleared on opening, so index 0 means that restarting the timeout was the
    // first thing the frame caused.
    EXPECT_EQ(m_oDriver.indexOf(CRecordingDriver::E_START, E_TIMERID_HEARTBEAT_TIMEOUT), 0u);

    CSerialProtocolStack oOther;
    CRecordingDriver oDriver;
    oOther.setDriver(&oDriver);
    ASSERT_EQ(oOther.establishConnection(), 0u);
    ASSERT_EQ(oOther.handleReceivedFrame(response(0x01).data(), false), 0u);
    oDriver.clear();
    EXPECT_EQ(oOther.handleReceivedFrame(dataFrame(0x41, {1}).data(), false), 1u);
    // On a link this side opened, a data frame causes no driver call at all. Just the heartbeat
    // command, 4, restarts the timeout.
    EXPECT_TRUE(oDriver.calls().empty());
    EXPECT_EQ(oOther.handleReceivedFrame(NSerialSim::makeCommand(4).data(), false), 0u);
    EXPECT_EQ(oDriver.indexOf(CRecordingDriver::E_START, E_TIMERID_HEARTBEAT_TIMEOUT), 0u);
    // oDriver is declared after oOther and destroyed first, so the stack must let go of it here.
    oOther.setDriver(nullptr);
}

TEST_F(ProtocolStack, HeartbeatWhileClosedArmsATimeoutThatClosesWithNotices)
{
    EXPECT_EQ(receive(NSerialSim::makeCommand(4)), 0u);
    EXPECT_TRUE(m_oDriver.isTimerRunning(E_TIMERID_HEARTBEAT_TIMEOUT));
    EXPECT_EQ(receive(NSerialSim::makeCommand(3)), 0u) << "disconnect while closed";
    EXPECT_TRUE(m_oHandler.states().empty());
    m_oDriver.clear();

    // The expiry runs the full closing even though no link was open: both notices in this order,
    // and a disconnect command to the peer.
    EXPECT_EQ(m_oStack.handleHeartbeatTimeout(0), 2u);
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_TIMEOUT, E_CONNECTION_CLOSED}));
    ASSERT_EQ(m_oDriver.frames().size(), 1u);
    EXPECT_EQ(m_oDriver.frames()[0][2], 3);
}

TEST_F(ProtocolStack, PeersDisconnectClosesAndFlushesTheQueue)
{
    // Opens at 0x10, so that the return to 0x01 on closing is a real change.
    openByOwnRequest(0x10);
    CSerialMessage* apoMessages[3];
    for (CSerialMessage*& rpoMessage : apoMessages)
    {
        rpoMessage = m_oPool.allocate(3);
        rpoMessage->setAckType(E_ACKTYPE_ARQ);
    }
    for (CSerialMessage* poMessage : apoMessages)
        ASSERT_EQ(m_oStack.sendMessage(poMessage), 0u);
    // The first was written (and released); two wait in the queue.
    EXPECT_EQ(m_oPool.allocate(1), apoMessages[0]);
    EXPECT_EQ(m_oPool.allocate(1), nullptr);

    EXPECT_EQ(receive(NSerialSim::makeCommand(3)), 0u);
    EXPECT_EQ(m_oHandler.states(), std::vector<quint32>({E_CONNECTION_CLOSED}));
    EXPECT_FALSE(m_oStack.isConnected());
    EXPECT_EQ(m_oDriver.lastBaudrate(), 0x01u);
    EXPECT_FALSE(m_oDriver.isTimerRunning(E_TIMERID_HEARTBEAT_TRIGGER));
    // The first message is held by the test again, so these two can only be the queued ones,
    // released when the queue was flushed.
    EXPECT_NE(m_oPool.allocate(1), nullptr);
    EXPECT_NE(m_oPool.allocate(1), nullptr);
}

TEST_F(ProtocolStack, AssemblesLongMessagesAndRereadsAFrameOfANewMessage)
{
    openByPeerRequest();
    // Three chunks of number 2: 32 payload bytes.
    const TFrame oChunk0 = dataFrame(0x82, {0, 3, 1, 0x10, 0x11});
    // Chunk 0 has its index and the chunk count before 10 payload bytes; later chunks have just
    // the index before 11. The second chunk thus starts at payload byte 10 and the third at 21,
    // and the length is 10 + 11 + 11 = 32.
    const TFrame oChunk1 = dataFrame(0x82, {1, 0x20});
    const TFrame oChunk2 = dataFrame(0x82, {2, 0x30});
    EXPECT_EQ(receive(oChunk0), 0u);
    EXPECT_EQ(receive(oChunk1), 0u);
    EXPECT_EQ(receive(oChunk2), 1u);
    std::vector<CRecordingHandler::SMessage> oMessages = m_oHandler.messages();
    ASSERT_EQ(oMessages.size(), 1u);
    EXPECT_EQ(oMessages[0].m_ui32Class, E_MESSAGECLASS_LDAT);
    EXPECT_EQ(oMessages[0].m_ui16Length, 32u);
    EXPECT_EQ(oMessages[0].m_oPayload[0], 1);
    EXPECT_EQ(oMessages[0].m_oPayload[10], 0x20);
    EXPECT_EQ(oMessages[0].m_oPayload[21], 0x30);

    // A DATA frame meets an unfinished long message: read as its chunk it
    // belongs elsewhere (4), so it is read again as a message of its own.
    m_oHandler.clear();
    EXPECT_EQ(receive(oChunk0), 0u);
    // Read as a chunk, the first byte would be its index 1. The class and number 7 do not match
    // the unfinished message, which is given up in favour of the new one.
    EXPECT_EQ(receive(dataFrame(0x47, {1, 0x99})), 1u);
    oMessages = m_oHandler.messages();
    ASSERT_EQ(oMessages.size(), 1u);
    EXPECT_EQ(oMessages[0].m_ui32Class, E_MESSAGECLASS_DATA);
    EXPECT_EQ(oMessages[0].m_oPayload[1], 0x99);

    // With a zero first byte it is a chunk 0 and restarts the long message.
    m_oHandler.clear();
    EXPECT_EQ(receive(oChunk0), 0u);
    EXPECT_EQ(receive(dataFrame(0x47, {0, 13})), 5u) << "restarts with 13 chunks: out of range";
    EXPECT_TRUE(m_oHandler.messages().empty());
}

TEST_F(ProtocolStack, DropsDataWhenTheLocalPoolIsEmpty)
{
    openByPeerRequest();
    // Kept messages are not returned, so three deliveries use up the short messages the stack has
    // for receiving. The fourth frame finds none and gives 7.
    m_oHandler.keepMessages(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(receive(dataFrame(0x41, {1})), 1u);
    EXPECT_EQ(receive(dataFrame(0x41, {1})), 7u);
    m_oHandler.releaseKept();
    // Works again after the release. This message is kept as well and goes back in TearDown.
    EXPECT_EQ(receive(dataFrame(0x41, {1})), 1u);
}

TEST_F(ProtocolStack, SendsHeartbeatsUnlessTheLastIsStillQueued)
{
    // Heartbeats do not need an open link: the stack here has just been created.
    EXPECT_EQ(m_oStack.handleHeartbeatTrigger(0), 0u);
    ASSERT_EQ(m_oDriver.frames().size(), 1u);
    const TFrame oHeartbeat = m_oDriver.frames()[0];
    EXPECT_EQ(oHeartbeat[1] & 0xF0, 0xC0);
    const quint8 aui8Heartbeat[12] = {4, 1};
    EXPECT_TRUE(std::equal(aui8Heartbeat, aui8Heartbeat + 12, oHeartbeat.begin() + 2));

    m_oDriver.holdMessages(true);
    // The driver holds this heartbeat, so its message is in use when the next trigger comes, and
    // that one is refused.
    EXPECT_EQ(m_oStack.handleHeartbeatTrigger(0), 0u);
    EXPECT_EQ(m_oStack.handleHeartbeatTrigger(0), 2u);
    EXPECT_EQ(m_sDebug, "Heartbeat message is in use.");

    m_oDriver.holdMessages(false);
    // The held heartbeat must be written and released first. Otherwise the next trigger would fail
    // because the message is in use and not because the driver refuses it; both give 2, and the
    // debug text tells them apart.
    m_oDriver.writeHeld();
    m_oDriver.refuseMessages(true);
    m_sDebug.clear();
    EXPECT_EQ(m_oStack.handleHeartbeatTrigger(0), 2u);
    EXPECT_EQ(m_sDebug, "SerialProtocolStack::handleHeartbeatTrigger: ERROR occured during transmit\n");
}
