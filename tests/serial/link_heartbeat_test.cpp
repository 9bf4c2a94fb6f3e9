// Real heartbeat periods: a few seconds of a live link, then silence.
#include "link_fixture.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/simulated_device.h"

#include <gtest/gtest.h>

using namespace NSerialTest;
using NSerialSim::SRecordedFrame;
using NSerialSim::waitUntil;

// Runs in real time, about ten seconds in all, because the periods themselves are under test. Tool
// and device each send their own beats.
TEST(SerialLinkHeartbeat, KeepsTheLinkAlivePastSeveralPeriodsAndLosesItWhenTheDeviceFallsSilent)
{
    NPlatform::setDebugOutputSink([](const std::string&) {});
    NSerialSim::CSimulatedDevice oDevice;
    ASSERT_TRUE(oDevice.isValid());
    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    CCollectingChannel oChannel;
    CLinkRunner oRunner;
    roMux.setDataChannelHandler(&oChannel);

    // One beat per second leaves two to spare within the tool's 3000 ms time-out.
    oDevice.setHeartbeatPeriodMs(1000);
    oDevice.setResponseRate(0x40);
    ASSERT_TRUE(oRunner.open(oDevice.portPath()));
    const std::uint64_t ui64Open = NPlatform::tickMs();

    // Beyond two heartbeat time-outs (3000 ms each) with the device's beats.
    NPlatform::sleepMs(6600);
    EXPECT_TRUE(roMux.isConnected());
    EXPECT_TRUE(oDevice.isLinkUp());
    std::vector<std::uint64_t> oBeats;
    for (const SRecordedFrame& roFrame : oDevice.frames())
    {
        if (roFrame.isCommand(NSerialSim::COMMAND_HEARTBEAT))
        {
            // These are the frames the device received, so the beats counted are the tool's own.
            oBeats.push_back(roFrame.m_ui64TimeMs);
            EXPECT_EQ(roFrame.m_ui32Baud, 460800u);
        }
    }
    // In 6600 ms, beats are due at about 2000, 4000 and 6000 ms.
    ASSERT_GE(oBeats.size(), 3u) << "the tool beats every 2000 ms";
    for (std::size_t u = 1; u < oBeats.size(); ++u)
    {
        EXPECT_GE(oBeats[u] - oBeats[u - 1], 1800u);
        EXPECT_LE(oBeats[u] - oBeats[u - 1], 2400u);
    }
    (void)ui64Open;

    // Silence: the heartbeat time-out ends the link and says so on the line.
    oDevice.clearFrames();
    oDevice.setSilent(true);
    const std::uint64_t ui64Silent = NPlatform::tickMs();
    ASSERT_TRUE(waitUntil([&] { return !roMux.isConnected(); }, 5000));
    const std::uint64_t ui64Lost = NPlatform::tickMs() - ui64Silent;
    // The time-out runs from the last beat: 3000 ms less at most 1000 ms leaves 2000 ms, and 100
    // ms are allowed for timing.
    EXPECT_GE(ui64Lost, 1900u) << "not before the time-out (last beat at most 1000 ms before)";
    EXPECT_LE(ui64Lost, 3600u);
    EXPECT_EQ(oChannel.disconnects(), 1);
    EXPECT_FALSE(roMux.hasConnectFailed());
    EXPECT_TRUE(oDevice.waitForFrame([](const SRecordedFrame& a_roFrame) { return a_roFrame.isCommand(3); }, 2000));

    oRunner.close();
    // The multiplexer outlives this test, while the handler is a local object and must not stay
    // registered.
    roMux.clearDataChannelHandler();
    NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
}
