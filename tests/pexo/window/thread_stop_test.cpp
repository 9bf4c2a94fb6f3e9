// The quit sequence's wait for the connection thread, with a worker that
// ignores the stop request past the (lowered) limit.
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

#include "pexo/window/thread_stop.h"

namespace {

class CHeldWorker : public QThread
{
public:
    std::atomic<bool> m_bRelease{false};
    std::atomic<bool> m_bStarted{false};

protected:
    void run() override
    {
        m_bStarted = true;
        // msleep is a cancellation point, so terminate() ends it here.
        while (!m_bRelease)
            QThread::msleep(1);
    }
};

TEST(ThreadStopTest, AWorkerThatEndsInTimeIsNotTerminated)
{
    CHeldWorker oWorker;
    oWorker.start();
    while (!oWorker.m_bStarted)
        QThread::msleep(1);
    oWorker.m_bRelease = true;
    EXPECT_TRUE(NPexo::waitForThreadEnd(&oWorker, 10000, 5000));
    EXPECT_TRUE(oWorker.isFinished());
}

// Last: a terminated thread never synchronises with the test again.
TEST(ThreadStopTest, AWorkerHeldPastTheLimitIsTerminatedAndWaitedFor)
{
    CHeldWorker oWorker;
    oWorker.start();
    while (!oWorker.m_bStarted)
        QThread::msleep(1);
    EXPECT_FALSE(NPexo::waitForThreadEnd(&oWorker, 50, 5000));
    // Ended before its object goes: destroying it now does not abort.
    EXPECT_TRUE(oWorker.isFinished());
    EXPECT_FALSE(oWorker.isRunning());
}

} // namespace
