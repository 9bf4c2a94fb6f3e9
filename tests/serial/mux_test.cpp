/*
 * Runs the multiplexer against the real protocol stack, with a recording driver in place of the
 * serial line. Data goes in two ways: tests hand messages and state changes straight to the
 * multiplexer's callbacks, or feed a handshake frame to the stack and let it pass the news up.
 * Results are read from the channel handlers, the signal counters and the frames the driver
 * collected. The fixture does not attach the multiplexer, so a test that needs the stack's notices
 * calls attachToStack() first and connectLink() after it. Stack and message pool are shared by the
 * whole process, so what a test takes it has to give back.
 */
#include "recording_driver.h"

#include "serial/message_pool.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/link_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace NSerialStack;
using NSerialMux::CSerialChannelHandler;
using NSerialMux::CSerialMux;
using NSerialTest::CRecordingDriver;
using NSerialTest::TFrame;

namespace
{

// Counts the notices and copies the data it gets. Both notice overrides forward to the base class
// because the tests also read isConnected(), which is not overridden here.
class CChannelUser : public CSerialChannelHandler
{
public:
    void onConnected() override
    {
        ++m_iConnected;
        CSerialChannelHandler::onConnected();
    }
    void onDisconnected() override
    {
        ++m_iDisconnected;
        CSerialChannelHandler::onDisconnected();
    }
    void onData(const quint8* a_pui8Data, quint32 a_ui32Length) override
    {
        // The bytes are copied because the message behind the pointer goes back to its pool after
        // delivery and may be filled again.
        m_oData.emplace_back(a_pui8Data, a_pui8Data + a_ui32Length);
    }

    int m_iConnected = 0;
    int m_iDisconnected = 0;
    std::vector<std::vector<quint8>> m_oData;
};

// The multiplexer works on the process-wide stack and pool; the stack gets
// a recording driver for the test and is closed and detached afterwards.
class Multiplexer : public ::testing::Test
{
protected:
    // Leaves the multiplexer initialised but not attached, so that a test can also look at the
    // unattached state.
    void SetUp() override
    {
        m_roStack.setDriver(&m_oDriver);
        // Lambdas connected without a receiver object run directly in the emitting thread, so a
        // counter is up to date once the emitting call returns. The signals are hooked up before
        // init() so that none can be missed.
        QObject::connect(&m_oMux, &CSerialMux::connectionEstablished, [this] { ++m_iEstablished; });
        QObject::connect(&m_oMux, &CSerialMux::connectionClosed, [this] { ++m_iClosed; });
        QObject::connect(&m_oMux, &CSerialMux::connectFailed, [this] { ++m_iFailed; });
        ASSERT_TRUE(m_oMux.init());
    }

    // The stack outlives the fixture, so it must not keep pointers to the fixture's members. The
    // driver is detached last, which leaves it in place while the multiplexer disconnects and the
    // stack closes.
    void TearDown() override
    {
        m_oMux.disconnect();
        m_roStack.closeConnection();
        m_roStack.setMessageHandler(nullptr);
        m_roStack.setDriver(nullptr);
    }

    // A real handshake through the stack.
    void connectLink()
    {
        // Needs an attached multiplexer, since an unattached one ignores the stack and the
        // isConnected() check below would fail. A failed ASSERT leaves just this helper, not the
        // calling test.
        ASSERT_EQ(m_roStack.establishConnection(), 0u);
        // The fourth value, 0x01, is the rate code that the answer names.
        const TFrame oResponse = NSerialSim::makeCommand(NSerialSim::COMMAND_CONN_RESPONSE, {0, 0, 0, 0x01, 0x01, 2});
        ASSERT_EQ(m_roStack.handleReceivedFrame(oResponse.data(), false), 0u);
        ASSERT_TRUE(m_oMux.isConnected());
        // Drops the handshake from the record, so frames() starts with what the test itself sends.
        m_oDriver.clear();
    }

    // Builds a message as if it had been received: byte 0 is the channel and each later byte holds
    // its own index. The pool must have a free message, as the result is used unchecked.
    CSerialMessage* dataMessage(CLocalMessagePool& a_roPool, quint16 a_ui16Length, quint8 a_ui8Channel)
    {
        CSerialMessage* poMessage = a_roPool.allocate(a_ui16Length);
        quint8* pui8Payload = poMessage->getPayload();
        // Fills up to the capacity and not up to a_ui16Length, so the receiver's copy shows how
        // many bytes were really handed on.
        for (quint32 ui32 = 0; ui32 < poMessage->getMaxLength(); ++ui32)
            pui8Payload[ui32] = static_cast<quint8>(ui32);
        pui8Payload[0] = a_ui8Channel;
        return poMessage;
    }

    CSerialProtocolStack& m_roStack = CSerialProtocolStack::instance();
    CRecordingDriver m_oDriver;
    CSerialMux m_oMux;
    // The counters are atomic so that a signal from another thread could be counted too.
    std::atomic<int> m_iEstablished {0};
    std::atomic<int> m_iClosed {0};
    std::atomic<int> m_iFailed {0};
};

} // namespace

TEST_F(Multiplexer, IgnoresTheStackUntilAttached)
{
    CSerialMessage aoShort[1];
    // With a single message in the pool, a second allocation can succeed only if the multiplexer
    // released the first.
    CLocalMessagePool oPool(aoShort, 1, nullptr, 0);
    CChannelUser oUser;
    m_oMux.setDataChannelHandler(&oUser);
    m_oMux.onMessage(dataMessage(oPool, 3, 1));
    EXPECT_TRUE(oUser.m_oData.empty());
    EXPECT_NE(oPool.allocate(1), nullptr) << "released undelivered";
    // The state notice has to be ignored as well: no connection and no signal before
    // attachToStack().
    m_oMux.onStateChanged(E_CONNECTION_ESTABLISHED);
    EXPECT_FALSE(m_oMux.isConnected());
    EXPECT_EQ(m_iEstablished, 0);
    // The handler is a local that dies with the test body, while TearDown still calls into the
    // multiplexer. It must be unregistered before that.
    m_oMux.clearDataChannelHandler();
}

TEST_F(Multiplexer, DeliversChannelDataAfterTheChannelByte)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    connectLink();
    CChannelUser oUser;
    EXPECT_EQ(m_oMux.setDataChannelHandler(&oUser), 1u);
    CSerialMessage aoShort[2];
    CSerialLongMessage aoLong[1];
    CLocalMessagePool oPool(aoShort, 2, aoLong, 1);

    // Both of these messages are dropped, yet must be released: the pool has just two short ones,
    // and the next short delivery needs one of them.
    m_oMux.onMessage(dataMessage(oPool, 5, 3)); // no such channel
    m_oMux.onMessage(dataMessage(oPool, 5, 0)); // channel without a handler
    EXPECT_TRUE(oUser.m_oData.empty());
    m_oMux.onMessage(dataMessage(oPool, 2, 1));
    // A length of 30 is above the 12 bytes of a short message, so this one comes from the long
    // list.
    m_oMux.onMessage(dataMessage(oPool, 30, 1));
    ASSERT_EQ(oUser.m_oData.size(), 2u);
    EXPECT_EQ(oUser.m_oData[0].size(), 11u) << "a short message carries 11 channel bytes";
    // The channel byte is cut off, so element 0 is payload byte 1 and element 10 is payload byte
    // 11, the last of the 12.
    EXPECT_EQ(oUser.m_oData[0][0], 1);
    EXPECT_EQ(oUser.m_oData[0][10], 11);
    EXPECT_EQ(oUser.m_oData[1].size(), 124u) << "a long one 124, whatever length was sent";
    // Every message went back.
    EXPECT_NE(oPool.allocate(1), nullptr);
    EXPECT_NE(oPool.allocate(1), nullptr);
    EXPECT_NE(oPool.allocate(50), nullptr);
    m_oMux.clearDataChannelHandler();
}

// The stack reports a failure and then a closed link. As the link was never up, the multiplexer
// turns this into one connectFailed signal and neither a closed signal nor a handler notice.
TEST_F(Multiplexer, UnansweredRequestSetsConnectFailedWithoutTellingHandlers)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    CChannelUser oUser;
    m_oMux.setChannel2Handler(&oUser);
    m_oMux.clearConnectFailed();
    ASSERT_EQ(m_roStack.establishConnection(), 0u);
    // 127 is the parameter the stack gives the timer for a connection request. Message numbers run
    // from 0 to 15, so the two cannot be confused.
    m_roStack.handleAcknowledgeTimeout(127); // the 1000 ms limit ran out
    EXPECT_TRUE(m_oMux.hasConnectFailed());
    EXPECT_EQ(m_iFailed, 1);
    EXPECT_FALSE(m_oMux.isConnected());
    EXPECT_EQ(oUser.m_iDisconnected, 0);
    EXPECT_EQ(m_iClosed, 0);
    m_oMux.clearConnectFailed();
    EXPECT_FALSE(m_oMux.hasConnectFailed());
    m_oMux.clearChannel2Handler();
}

// Feeds the state notices by hand, without the stack, to get orders that a plain handshake would
// not give.
TEST_F(Multiplexer, ClosingNoticeEndsTheLinkAlsoWhenAFailureIsPending)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    CChannelUser oFirst;
    CChannelUser oSecond;
    m_oMux.setChannel0Handler(&oFirst);
    m_oMux.setDataChannelHandler(&oSecond);

    m_oMux.onStateChanged(E_CONNECTION_ESTABLISHED);
    EXPECT_TRUE(m_oMux.isConnected());
    EXPECT_EQ(m_iEstablished, 1);
    EXPECT_EQ(oFirst.m_iConnected + oSecond.m_iConnected, 2);

    m_oMux.onStateChanged(E_CONNECTION_TIMEOUT);
    EXPECT_TRUE(m_oMux.isConnected()) << "a time-out alone changes nothing";
    m_oMux.onStateChanged(E_CONNECTION_CLOSED);
    EXPECT_FALSE(m_oMux.isConnected());
    EXPECT_EQ(m_iClosed, 1);
    EXPECT_FALSE(oFirst.isConnected());
    EXPECT_FALSE(oSecond.isConnected());

    // A link that came up while this side's attempt was still timing out:
    // the closing notice must close it, and report the failure too.
    m_oMux.onStateChanged(E_CONNECTION_ESTABLISHED);
    // The failure arrives while the link is up. The closing notice after it then has two effects:
    // the closed count goes from 1 to 2, and the failure flag is set.
    m_oMux.onStateChanged(E_CONNECTION_FAILED);
    m_oMux.onStateChanged(E_CONNECTION_CLOSED);
    EXPECT_FALSE(m_oMux.isConnected());
    EXPECT_FALSE(oSecond.isConnected());
    EXPECT_EQ(m_iClosed, 2);
    EXPECT_TRUE(m_oMux.hasConnectFailed());
    m_oMux.clearChannel0Handler();
    m_oMux.clearDataChannelHandler();
}

// Frame bytes 2 to 13 hold the payload. With the channel byte in front, 11 data bytes fill a short
// message exactly, and 12 already need a long one.
TEST_F(Multiplexer, SendsWithTheChannelByteInTheRightKindOfMessage)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    std::vector<quint8> oData(125, 0x5C);
    EXPECT_FALSE(m_oMux.send(1, oData.data(), 11, false)) << "not connected";
    connectLink();

    ASSERT_TRUE(m_oMux.send(1, oData.data(), 11, false));
    std::vector<TFrame> oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 1u);
    EXPECT_EQ(oFrames[0][1] & 0xF0, 0x40) << "DATA, NARQ";
    EXPECT_EQ(oFrames[0][2], 1);
    // The eleventh data byte is payload byte 11 and so lands in frame byte 13, the last payload
    // position.
    EXPECT_EQ(oFrames[0][13], 0x5C);

    // Fill every long message of the pool, then send a short long one.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_oMux.send(1, oData.data(), 124, false));
    // 124 data bytes and the channel make 125. Chunk 0 carries 10 of them and later chunks 11
    // each, so 12 chunks are needed: eleven would end at 120.
    EXPECT_EQ(m_oDriver.frames().size(), 1u + 3u * 12u);
    // 125 data bytes would make 126 with the channel byte, one more than a long message holds.
    EXPECT_FALSE(m_oMux.send(1, oData.data(), 125, false));

    m_oDriver.clear();
    ASSERT_TRUE(m_oMux.send(2, oData.data(), 12, true));
    oFrames = m_oDriver.frames();
    ASSERT_EQ(oFrames.size(), 2u) << "13 bytes: two chunks";
    EXPECT_EQ(oFrames[0][1] & 0xF0, 0x90) << "LDAT, ARQ";
    // Chunk 0 starts with its index and the chunk count in frame bytes 2 and 3, so the channel
    // byte follows in byte 4.
    EXPECT_EQ(oFrames[0][4], 2);
    // Chunk 1 has just its index in front. Payload bytes 10 to 12 are in frame bytes 3 to 5, and
    // the rest must be zero although the reused message was full of 0x5C.
    EXPECT_EQ(oFrames[1][5], 0x5C);
    for (int iByte = 6; iByte < 14; ++iByte)
        EXPECT_EQ(oFrames[1][iByte], 0) << "nothing of an earlier message is left behind, byte " << iByte;
    // Acknowledges the ARQ message by the number in the low four bits of its header, so that
    // nothing stays outstanding on the shared stack.
    m_roStack.handleReceivedFrame(NSerialSim::makeAcknowledgement(oFrames[0][1] & 0x0F).data(), false);
}

TEST_F(Multiplexer, ReportsARefusedSendAndKeepsThePoolFull)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    connectLink();
    const quint8 aui8Data[4] = {1, 2, 3, 4};
    m_oDriver.refuseMessages(true);
    // Eight refusals are more than the five short messages. The loop alone would not notice a
    // leak, because send() also fails on an empty pool; the allocations further down do.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(m_oMux.send(1, aui8Data, 4, i % 2 == 0)) << i;
    m_oDriver.refuseMessages(false);
    // The refused messages went back: all five short ones can be had.
    CMessagePool& roPool = CMessagePool::instance();
    std::vector<CSerialMessage*> oTaken;
    for (int i = 0; i < 5; ++i)
    {
        oTaken.push_back(roPool.allocate(4));
        EXPECT_NE(oTaken.back(), nullptr) << i;
    }
    for (CSerialMessage* poMessage : oTaken)
    {
        // A failed EXPECT does not stop the test, so a null entry can get this far.
        if (poMessage != nullptr)
            poMessage->release();
    }
}

TEST_F(Multiplexer, TellsHandlersThatJoinOrLeaveAboutTheLink)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    CChannelUser oOld;
    CChannelUser oNew;
    oOld.onConnected(); // claims a link that is not there
    m_oMux.setDataChannelHandler(&oOld);
    EXPECT_FALSE(oOld.isConnected()) << "corrected to the multiplexer's state";

    connectLink();
    EXPECT_TRUE(oOld.isConnected());
    // The link itself stays up during the exchange; just the handlers' view of it changes, to
    // closed for the old one and open for the new one.
    m_oMux.setDataChannelHandler(&oNew);
    EXPECT_FALSE(oOld.isConnected()) << "the replaced handler is told first";
    EXPECT_TRUE(oNew.isConnected()) << "the new one joins a live link";
    m_oMux.clearDataChannelHandler();
    EXPECT_FALSE(oNew.isConnected());
}

TEST_F(Multiplexer, DisconnectTellsEveryoneAndIgnoresTheStackUntilReattached)
{
    ASSERT_TRUE(m_oMux.attachToStack());
    CChannelUser oUser;
    m_oMux.setChannel0Handler(&oUser);
    connectLink();
    EXPECT_TRUE(m_oMux.disconnect());
    EXPECT_FALSE(m_oMux.isConnected());
    EXPECT_FALSE(oUser.isConnected());
    EXPECT_EQ(m_iClosed, 1);

    // disconnect() has also detached the multiplexer, so this notice is lost until attachToStack()
    // is called again.
    m_oMux.onStateChanged(E_CONNECTION_ESTABLISHED);
    EXPECT_FALSE(m_oMux.isConnected());
    m_oMux.attachToStack();
    m_oMux.onStateChanged(E_CONNECTION_ESTABLISHED);
    EXPECT_TRUE(m_oMux.isConnected());
    // One from connectLink() and one from the notice after reattaching; the ignored notice in
    // between adds nothing.
    EXPECT_EQ(m_iEstablished, 2);
    m_oMux.clearChannel0Handler();
}
