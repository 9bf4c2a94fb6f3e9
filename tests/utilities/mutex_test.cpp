/*
 * Checks that both mutex classes let their owner lock again while keeping other threads out, and
 * that CMutexLong protects a counter shared by threads.
 */
#include "utilities/mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

template <typename TMutex>
void expectRecursiveAndExclusive()
{
    TMutex oMutex;
    NUtilities::CMutexIface& roLock = oMutex;
    roLock.lock();
    roLock.lock(); // the owner passes at once

    std::atomic<bool> bAcquired {false};
    std::thread oOther([&] {
        roLock.lock();
        bAcquired = true;
        roLock.unlock();
    });

    // Gives the other thread time to reach lock(). A late start could hide a fault but cannot make
    // a correct mutex fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bAcquired);
    roLock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bAcquired) << "one unlock must not release a lock taken twice";
    roLock.unlock();
    // Joining first guarantees that the thread has set the flag.
    oOther.join();
    EXPECT_TRUE(bAcquired);
}

} // namespace

TEST(Mutex, ShortIsRecursiveForOwnerAndExclusiveForOthers)
{
    expectRecursiveAndExclusive<NUtilities::CMutexShort>();
}

TEST(Mutex, LongIsRecursiveForOwnerAndExclusiveForOthers)
{
    expectRecursiveAndExclusive<NUtilities::CMutexLong>();
}

TEST(Mutex, GuardsACounterAcrossThreads)
{
    NUtilities::CMutexLong oMutex;
    long lCounter = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i)
        {
            oMutex.lock();
            // A plain long, so unguarded increments could be lost and the sum fall below 3 *
            // 20000.
            ++lCounter;
            oMutex.unlock();
        }
    };
    std::thread oA(work), oB(work), oC(work);
    oA.join();
    oB.join();
    oC.join();
    EXPECT_EQ(lCounter, 60000);
}
