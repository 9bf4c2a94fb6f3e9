/*
 * Tests a small table of software timers, first directly and then through the driver task's hooks.
 * The table tests pass the time in as plain millisecond numbers, so nothing sleeps and each expiry
 * can be worked out by hand. A slot is created stopped, gets its expiry from start() and is handed
 * out by takeExpired() once that time has come. Each test builds its own table, but inside a test
 * the calls depend on the state left by the earlier ones.
 */
#include "serial/os_serial_protocol_task.h"
#include "serial/serial_protocol_stack.h"
#include "serial/timer_slots.h"

#include <gtest/gtest.h>

using NSerialStack::CTimerSlots;

TEST(TimerSlots, RepeatingTimerKeepsItsScheduleWhenHandledLate)
{
    CTimerSlots oSlots;
    quint8 ui8Error = 0xFF;
    CTimerSlots::SSlot* poSlot = oSlots.create(2000, 1, ui8Error);
    ASSERT_NE(poSlot, nullptr);
    EXPECT_EQ(ui8Error, CTimerSlots::E_ERROR_NONE);
    EXPECT_EQ(oSlots.timeToNextExpiry(0), CTimerSlots::NO_EXPIRY) << "created stopped";

    const quint64 ui64Start = 10000;
    ASSERT_TRUE(oSlots.start(poSlot, ui64Start));
    EXPECT_EQ(oSlots.timeToNextExpiry(ui64Start + 500), 1500u);
    EXPECT_EQ(oSlots.takeExpired(ui64Start + 1999), nullptr);
    EXPECT_EQ(oSlots.takeExpired(ui64Start + 2000), poSlot);
    // Taking a repeating timer moves its expiry on by one period: 12000 + 2000 = 14000.
    EXPECT_EQ(poSlot->m_ui64Expiry, ui64Start + 4000);
    // Handled 500 ms late: the next expiry still counts from the schedule.
    EXPECT_EQ(oSlots.timeToNextExpiry(ui64Start + 4500), 0u);
    EXPECT_EQ(oSlots.takeExpired(ui64Start + 4500), poSlot);
    // Counted from the old expiry, 14000 + 2000 = 16000; counting from the call at 14500 would
    // give 16500 and let the delay add up.
    EXPECT_EQ(poSlot->m_ui64Expiry, ui64Start + 6000);
    EXPECT_EQ(oSlots.takeExpired(ui64Start + 4500), nullptr);
}

TEST(TimerSlots, OneShotTimersStopAndTheEarliestRunningDecidesTheWait)
{
    CTimerSlots oSlots;
    quint8 ui8Error = 0;
    CTimerSlots::SSlot* poLong = oSlots.create(3000, 0, ui8Error);
    CTimerSlots::SSlot* poShort = oSlots.create(1000, 0, ui8Error);
    oSlots.start(poLong, 0);
    oSlots.start(poShort, 0);
    // The nearer expiry decides, not the order of creation: 1000 - 200 = 800, while the long timer
    // still has 2800 to go.
    EXPECT_EQ(oSlots.timeToNextExpiry(200), 800u);
    EXPECT_EQ(oSlots.takeExpired(1000), poShort);
    EXPECT_EQ(poShort->m_ui8State, CTimerSlots::E_STATE_STOPPED);
    EXPECT_EQ(oSlots.timeToNextExpiry(1000), 2000u);

    // A restart counts from now.
    EXPECT_TRUE(oSlots.start(poLong, 2500));
    // The first start would have been due at 3000; the restart replaced that with 2500 + 3000 =
    // 5500.
    EXPECT_EQ(oSlots.takeExpired(3000), nullptr);
    EXPECT_EQ(oSlots.takeExpired(5500), poLong);

    // Being taken at 5500 already stopped the one-shot timer, so there is nothing left to stop.
    EXPECT_FALSE(oSlots.stop(poLong)) << "not running";
    EXPECT_TRUE(oSlots.start(poShort, 0));
    EXPECT_TRUE(oSlots.stop(poShort));
    EXPECT_EQ(oSlots.takeExpired(99999), nullptr);
}

TEST(TimerSlots, DoesNotMisfireWhereA32BitTickWouldWrap)
{
    CTimerSlots oSlots;
    quint8 ui8Error = 0;
    CTimerSlots::SSlot* poSlot = oSlots.create(1000, 0, ui8Error);
    const quint64 ui64NearWrap = 0xFFFFFF00ull; // 256 ms before 2^32
    oSlots.start(poSlot, ui64NearWrap);
    // Now is 2^32 + 44 and the expiry 2^32 + 744, so 700 ms remain. An expiry cut to 32 bits would
    // be 744 and seem long past.
    EXPECT_EQ(oSlots.takeExpired(ui64NearWrap + 300), nullptr) << "past the 32-bit wrap, not yet due";
    EXPECT_EQ(oSlots.timeToNextExpiry(ui64NearWrap + 300), 700u);
    EXPECT_EQ(oSlots.takeExpired(ui64NearWrap + 1000), poSlot);
}

TEST(TimerSlots, HasFourSlotsAndChecksWhatItIsGiven)
{
    CTimerSlots oSlots;
    quint8 ui8Error = 0;
    // Kind 0 is one-shot and 1 repeating; 2 is refused. The refusal must not use up a slot, since
    // four creates still have to succeed below.
    EXPECT_EQ(oSlots.create(10, 2, ui8Error), nullptr);
    EXPECT_EQ(ui8Error, CTimerSlots::E_ERROR_BAD_KIND);
    CTimerSlots::SSlot* apoSlots[4];
    for (CTimerSlots::SSlot*& rpoSlot : apoSlots)
        ASSERT_NE(rpoSlot = oSlots.create(10, 0, ui8Error), nullptr);
    EXPECT_EQ(oSlots.create(10, 0, ui8Error), nullptr);
    EXPECT_EQ(ui8Error, CTimerSlots::E_ERROR_NO_SLOT);

    oSlots.start(apoSlots[2], 0);
    EXPECT_TRUE(oSlots.remove(apoSlots[2])) << "a running slot can be freed";
    EXPECT_FALSE(oSlots.start(apoSlots[2], 0)) << "a free slot cannot be started";
    EXPECT_EQ(oSlots.create(20, 1, ui8Error), apoSlots[2]) << "the first free slot is reused";

    CTimerSlots::SSlot oForeign {};
    EXPECT_FALSE(oSlots.start(&oForeign, 0));
    EXPECT_FALSE(oSlots.remove(nullptr));
}

// The same limits through the driver task's hooks (a task whose port did
// not open has no thread, but its timer table works).
TEST(OsTimers, TaskHooksCreateStartAndDeleteTimers)
{
    NSerialStack::CSerialProtocolStack oStack;
    NSerialStack::COSSerialProtocolTask oTask("ttyQFT_no_such_port", oStack);
    // With no thread running, nothing but the calls below touches the timers.
    ASSERT_TRUE(oTask.isOpenFailed());
    quint8 ui8Error = 0;
    EXPECT_EQ(oTask.createTimer(100, 2, ui8Error), nullptr);
    // The hooks report plain numbers: 1 for a bad kind, 2 further down for a full table.
    EXPECT_EQ(ui8Error, 1);
    NSerialStack::CSerialProtocolTask::TTimer apvTimers[4];
    for (auto& rpvTimer : apvTimers)
        ASSERT_NE(rpvTimer = oTask.createTimer(100, 0, ui8Error), nullptr);
    EXPECT_EQ(oTask.createTimer(100, 0, ui8Error), nullptr);
    EXPECT_EQ(ui8Error, 2);
    EXPECT_FALSE(oTask.stopOsTimer(apvTimers[0])) << "not running";
    EXPECT_TRUE(oTask.startOsTimer(apvTimers[0]));
    EXPECT_TRUE(oTask.stopOsTimer(apvTimers[0]));
    EXPECT_TRUE(oTask.startOsTimer(apvTimers[1]));
    EXPECT_TRUE(oTask.deleteTimer(apvTimers[1]));
    EXPECT_FALSE(oTask.startOsTimer(apvTimers[1]));
    EXPECT_FALSE(oTask.startOsTimer(nullptr));
    EXPECT_FALSE(oTask.deleteTimer(nullptr));

    // By id: 0, 1 and 2 only; stopping forgets the timer.
    for (auto pvTimer : apvTimers)
        oTask.deleteTimer(pvTimer);
    EXPECT_EQ(oTask.startTimer(3, 0), 0u);
    EXPECT_EQ(oTask.stopTimer(3), 0u);
    EXPECT_EQ(oTask.startTimer(NSerialStack::E_TIMERID_ACKNOWLEDGE_TIMEOUT, 0x1234), 1u);
    EXPECT_EQ(oTask.startTimer(NSerialStack::E_TIMERID_ACKNOWLEDGE_TIMEOUT, 0x55), 1u) << "a restart";
    EXPECT_EQ(oTask.stopTimer(NSerialStack::E_TIMERID_ACKNOWLEDGE_TIMEOUT), 1u);
    // For a valid id the result is 1 whether or not a timer runs, unlike stopOsTimer(), which
    // returns false for a stopped one.
    EXPECT_EQ(oTask.stopTimer(NSerialStack::E_TIMERID_ACKNOWLEDGE_TIMEOUT), 1u) << "also without a timer";
}
