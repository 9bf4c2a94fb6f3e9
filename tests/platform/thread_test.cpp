/*
 * Starts threads that each add one to a shared counter and checks the life of a thread object: one
 * start at a time, reusable after join().
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

// The argument arrives untyped, so callers must pass the address of a std::atomic<int>.
void increment(void* a_pvCounter)
{
    ++*static_cast<std::atomic<int>*>(a_pvCounter);
}

} // namespace

TEST(Thread, RunsItsEntryWithTheArgumentAndJoins)
{
    // Atomic because oThread and oOther may increment at the same time.
    std::atomic<int> iCounter {0};
    NPlatform::CThread oThread;
    EXPECT_FALSE(oThread.join()) << "nothing to join yet";
    ASSERT_TRUE(oThread.start(&increment, &iCounter));
    EXPECT_TRUE(oThread.isStarted());
    EXPECT_FALSE(oThread.start(&increment, &iCounter)) << "one thread per object";
    EXPECT_TRUE(oThread.join());
    EXPECT_FALSE(oThread.isStarted());
    EXPECT_EQ(iCounter, 1);

    // Reusable after a join; the destructor joins a thread left running.
    ASSERT_TRUE(oThread.start(&increment, &iCounter));
    {
        NPlatform::CThread oOther;
        ASSERT_TRUE(oOther.start(&increment, &iCounter));
    }
    EXPECT_TRUE(oThread.join());
    // One from the first run, one from the second and one from oOther, whose destructor has joined
    // it.
    EXPECT_EQ(iCounter, 3);
    EXPECT_FALSE(oThread.start(nullptr, nullptr));
}
