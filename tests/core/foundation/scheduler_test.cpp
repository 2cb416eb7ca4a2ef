/*
 * Checks ManualClock, a clock whose time moves only when a test tells it to, and its installation
 * as the current Scheduler. advance fires due timers in order of time while moving to its target,
 * whereas waitUntil moves the time and fires nothing. Callbacks record names or times, so the
 * tests see both the order and the time the clock showed.
 */
#include "core/util/manual_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell {
namespace {

using std::chrono::milliseconds;

TEST(ManualClock, FiresDueTimersInTimeThenStartOrder)
{
    ManualClock clock;
    std::vector<std::string> fired;
    clock.startTimer(milliseconds(30), [&] { fired.push_back("c30"); });
    clock.startTimer(milliseconds(10), [&] { fired.push_back("a10"); });
    clock.startTimer(milliseconds(10), [&] { fired.push_back("b10"); });
    clock.startTimer(milliseconds(50), [&] { fired.push_back("d50"); });

    // The timer due exactly at 30 still fires. a10 comes before b10 because it was started first,
    // and d50 stays pending.
    clock.advance(milliseconds(30));
    EXPECT_EQ(fired, (std::vector<std::string>{"a10", "b10", "c30"}));
    EXPECT_EQ(clock.now(), milliseconds(30));
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST(ManualClock, TimerStartedByFiringTimerFiresInSameAdvanceWhenDue)
{
    ManualClock clock;
    std::vector<milliseconds> firedAt;
    clock.startTimer(milliseconds(10), [&] {
        firedAt.push_back(clock.now());
        clock.startTimer(milliseconds(10), [&] { firedAt.push_back(clock.now()); });
        clock.startTimer(milliseconds(100), [&] { firedAt.push_back(clock.now()); });
    });
    // Inside a callback the clock shows that timer's due time, not the target of 25. The inner
    // timers are therefore due at 10 + 10 = 20, which fires now, and 10 + 100 = 110, which stays
    // pending.
    clock.advance(milliseconds(25));
    EXPECT_EQ(firedAt, (std::vector<milliseconds>{milliseconds(10), milliseconds(20)}));
    EXPECT_EQ(clock.now(), milliseconds(25));
    EXPECT_EQ(clock.pendingCount(), 1u);
}

TEST(ManualClock, CancelledTimerNeverFiresAndUnknownIdsAreIgnored)
{
    ManualClock clock;
    int fired = 0;
    const auto id = clock.startTimer(milliseconds(5), [&] { ++fired; });
    clock.cancel(id);
    // Cancelling twice, or with an id that was never given out, must do nothing.
    clock.cancel(id);
    clock.cancel(12345);
    clock.advance(milliseconds(100));
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, RunUntilIdleStopsOnEndlessChains)
{
    ManualClock clock;
    int fired = 0;
    // A named std::function lets the callback start itself again, so there is always one more
    // timer pending.
    std::function<void()> again = [&] {
        ++fired;
        clock.startTimer(milliseconds(1), again);
    };
    clock.startTimer(milliseconds(1), again);
    // The chain never becomes idle, so the argument ends the run after 50 timers.
    clock.runUntilIdle(50);
    EXPECT_EQ(fired, 50);
}

// A timer for a microsecond fires exactly then, in time order with the others;
// one for a moment already past fires at the next advance, never back in time.
TEST(ManualClock, TimerAtAMicrosecondFiresThenAndAPastOneAtOnce)
{
    ManualClock clock;
    std::vector<long long> firedAt;
    const auto note = [&] { firedAt.push_back(clock.preciseNow().count()); };
    clock.startTimerAt(std::chrono::microseconds(7300), note);
    clock.startTimer(milliseconds(5), note);
    clock.advance(milliseconds(10));
    // The time is already 10000 microseconds, so this timer for 2000 fires at 10000, even in an
    // advance of 0.
    clock.startTimerAt(std::chrono::microseconds(2000), note);
    clock.advance(milliseconds(0));
    EXPECT_EQ(firedAt, (std::vector<long long>{5000, 7300, 10000}));
}

// A wait moves the time without firing what falls due meanwhile; those timers
// fire at the next advance, and the time never goes back for them.
TEST(ManualClock, WaitingFiresNothingAndTimeNeverGoesBack)
{
    ManualClock clock;
    std::vector<long long> firedAt;
    clock.startTimer(milliseconds(5), [&] { firedAt.push_back(clock.now().count()); });
    clock.waitUntil(std::chrono::microseconds(8200));
    EXPECT_TRUE(firedAt.empty());
    EXPECT_EQ(clock.preciseNow(), std::chrono::microseconds(8200));
    // now() drops the part below a millisecond: 8200 microseconds read as 8.
    EXPECT_EQ(clock.now(), milliseconds(8));
    clock.waitUntil(std::chrono::microseconds(3000));
    EXPECT_EQ(clock.preciseNow(), std::chrono::microseconds(8200));
    clock.advance(milliseconds(0));
    // The timer was due at 5 but fires after the wait, so it sees 8.
    EXPECT_EQ(firedAt, (std::vector<long long>{8}));
}

TEST(Scheduler, CurrentIsTheInstalledOne)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    EXPECT_EQ(&Scheduler::current(), &clock);
    // The clock is a local object, so it must be taken out again before it is destroyed.
    Scheduler::setCurrent(nullptr);
    EXPECT_NE(&Scheduler::current(), &clock);
}

} // namespace
} // namespace korvell
