// The simulated device and the handlers of its channels: a handler replaced
// while the device thread is inside it may be destroyed as soon as the
// replacement returns, and a handler may replace itself from inside its own
// call on any thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "serialsim/link_frame.h"
#include "serialsim/simulated_device.h"

namespace
{

using namespace NSerialSim;

// Holds the device thread in onPayload until released.
class CHoldingHandler : public CSimChannelHandler
{
public:
    void onPayload(CSimulatedDevice& /*a_roDevice*/, const std::vector<std::uint8_t>& /*a_oData*/,
                   bool /*a_bAcknowledged*/) override
    {
        std::unique_lock<std::mutex> oLock(m_oMutex);
        m_bEntered = true;
        m_oChanged.notify_all();
        m_oChanged.wait(oLock, [this] { return m_bReleased; });
        m_bLeft = true;
    }

    bool waitEntered()
    {
        std::unique_lock<std::mutex> oLock(m_oMutex);
        return m_oChanged.wait_for(oLock, std::chrono::seconds(30), [this] { return m_bEntered; });
    }

    void release()
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_bReleased = true;
        m_oChanged.notify_all();
    }

    bool left()
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_bLeft;
    }

private:
    std::mutex m_oMutex;
    std::condition_variable m_oChanged;
    bool m_bEntered = false;
    bool m_bReleased = false;
    bool m_bLeft = false;
};

TEST(SimulatedDeviceHandlers, ReplacingAHandlerWaitsUntilTheDeviceHasLeftIt)
{
    CSimulatedDevice oDevice;
    ASSERT_TRUE(oDevice.isValid());
    auto poHandler = std::make_unique<CHoldingHandler>();
    oDevice.setChannelHandler(1, poHandler.get());

    const int iPort = ::open(oDevice.portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(iPort, 0);
    std::uint8_t aui8Payload[12] = {1, 0xFF, 0xFF};
    const TFrame oFrame = makeFrame(CLASS_DATA, aui8Payload);
    ASSERT_EQ(::write(iPort, oFrame.data(), oFrame.size()), static_cast<ssize_t>(oFrame.size()));
    ASSERT_TRUE(poHandler->waitEntered());

    std::atomic<bool> bLeftAtReturn {false};
    std::thread oOwner([&] {
        oDevice.setChannelHandler(1, nullptr);
        // From here on its owner may destroy it.
        bLeftAtReturn = poHandler->left();
    });
    // Give the owner time to reach the replacement (a late owner only makes
    // the check weaker, never wrong).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    poHandler->release();
    oOwner.join();
    EXPECT_TRUE(bLeftAtReturn);
    ::close(iPort);
}

// Takes itself out of its channel when the link goes down.
class CLeavingHandler : public CSimChannelHandler
{
public:
    void onPayload(CSimulatedDevice& /*a_roDevice*/, const std::vector<std::uint8_t>& /*a_oData*/,
                   bool /*a_bAcknowledged*/) override
    {
    }
    void onLinkDown(CSimulatedDevice& a_roDevice) override
    {
        a_roDevice.setChannelHandler(1, nullptr);
        m_bLeft = true;
    }

    std::atomic<bool> m_bLeft {false};
};

// disconnect() calls the handlers on its caller's thread, here not the
// device's own.
TEST(SimulatedDeviceHandlers, AHandlerCalledOnTheThreadOfDisconnectMayReplaceItself)
{
    auto poDevice = std::make_unique<CSimulatedDevice>();
    ASSERT_TRUE(poDevice->isValid());
    auto poHandler = std::make_unique<CLeavingHandler>();
    poDevice->setChannelHandler(1, poHandler.get());

    const int iPort = ::open(poDevice->portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(iPort, 0);
    const TFrame oRequest = makeCommand(COMMAND_CONN_REQUEST, {0, 0, 0x01});
    ASSERT_EQ(::write(iPort, oRequest.data(), oRequest.size()), static_cast<ssize_t>(oRequest.size()));
    ASSERT_TRUE(waitUntil([&] { return poDevice->isLinkUp(); }, 10000));

    CSimulatedDevice* poCalled = poDevice.get();
    const auto poDone = std::make_shared<std::promise<void>>();
    std::future<void> oDone = poDone->get_future();
    std::thread oCaller([poCalled, poDone] {
        poCalled->disconnect();
        poDone->set_value();
    });
    if (oDone.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
    {
        // The caller waits for good and still uses the device and the
        // handler: both stay, and so does the thread.
        oCaller.detach();
        (void)poDevice.release();
        (void)poHandler.release();
        FAIL() << "disconnect() waits for the call it is making itself";
    }
    oCaller.join();
    EXPECT_TRUE(poHandler->m_bLeft);
    EXPECT_FALSE(poDevice->isLinkUp());
    ::close(iPort);
}

} // namespace
