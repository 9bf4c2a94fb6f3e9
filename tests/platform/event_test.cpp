/*
 * Checks manual-reset events on their own and as items of a wait set. An event keeps its state
 * until reset() clears it, so a wait reports it without using it up. A wait set answers with the
 * index of the first enabled, signalled item in the order the items were added, or with a timeout
 * result. The threaded cases set an event after a short sleep to wake a waiter that is already
 * blocked, and use wide time limits so that a slow machine does not fail them.
 */
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/wait_set.h"

#include <gtest/gtest.h>

#include <thread>

using NPlatform::CEvent;
using NPlatform::CWaitSet;

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    CEvent oEvent;
    ASSERT_TRUE(oEvent.isValid());
    EXPECT_FALSE(oEvent.isSet());
    EXPECT_FALSE(oEvent.wait(0));

    oEvent.set();
    oEvent.set(); // twice is still just signalled
    EXPECT_TRUE(oEvent.wait(0));
    EXPECT_TRUE(oEvent.wait(0)) << "a wait must not consume a manual-reset event";

    oEvent.reset();
    EXPECT_FALSE(oEvent.isSet());
    EXPECT_FALSE(oEvent.wait(0));
    oEvent.reset(); // resetting a clear event is harmless
    oEvent.set();
    EXPECT_TRUE(oEvent.wait(0));
}

TEST(Event, WaitTimesOutAfterItsTimeAndWakesOnSetFromAnotherThread)
{
    CEvent oEvent;
    std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(oEvent.wait(40));
    EXPECT_GE(NPlatform::tickMs() - ui64Start, 40u);

    // A plain int without lock or atomic: reading it after the wait is only sound if set() and a
    // successful wait() order the two threads.
    int iPayload = 0;
    std::thread oSetter([&] {
        NPlatform::sleepMs(20);
        iPayload = 42; // handed over by the event alone
        oEvent.set();
    });
    ui64Start = NPlatform::tickMs();
    EXPECT_TRUE(oEvent.wait(NPlatform::WAIT_NO_LIMIT));
    EXPECT_EQ(iPayload, 42);
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 1000u);
    oSetter.join();
}

TEST(WaitSet, ReportsTheFirstSignalledItemInTheSetsOrder)
{
    CEvent aoEvents[6];
    CWaitSet oSet;
    for (CEvent& roEvent : aoEvents)
        oSet.addEvent(roEvent);
    EXPECT_EQ(oSet.count(), 6u);

    EXPECT_EQ(oSet.wait(0), CWaitSet::E_RESULT_TIMEOUT);

    aoEvents[4].set();
    aoEvents[2].set();
    aoEvents[5].set();
    // Items 2, 4 and 5 are signalled now. The lowest index wins, although 4 was set first.
    EXPECT_EQ(oSet.wait(0), 2);
    EXPECT_EQ(oSet.wait(0), 2) << "reporting does not reset";
    aoEvents[2].reset();
    EXPECT_EQ(oSet.wait(0), 4);

    // Event 4 is still set while disabled, and the later items keep their indices: oEvents[5] is
    // reported as 5, not as 4.
    oSet.setEnabled(4, false);
    EXPECT_EQ(oSet.wait(0), 5) << "a disabled item is left out";
    oSet.setEnabled(4, true);
    aoEvents[0].set();
    EXPECT_EQ(oSet.wait(0), 0);
}

TEST(WaitSet, WaitsForTheTimeOrTheFirstSetAndSkipsEventsResetMeanwhile)
{
    CEvent oFirst;
    CEvent oSecond;
    CWaitSet oSet;
    oSet.addEvent(oFirst);
    oSet.addEvent(oSecond);

    std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_EQ(oSet.wait(30), CWaitSet::E_RESULT_TIMEOUT);
    EXPECT_GE(NPlatform::tickMs() - ui64Start, 30u);

    std::thread oSetter([&] {
        NPlatform::sleepMs(20);
        oSecond.set();
    });
    ui64Start = NPlatform::tickMs();
    // Only oSecond is set, so the result is its index 1, well before the 5000 ms run out.
    EXPECT_EQ(oSet.wait(5000), 1);
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 2000u);
    oSetter.join();

    // An event that is set and reset again before the waiter looks must
    // not be reported.
    oSecond.reset();
    oFirst.set();
    oFirst.reset();
    EXPECT_EQ(oSet.wait(0), CWaitSet::E_RESULT_TIMEOUT);
}
