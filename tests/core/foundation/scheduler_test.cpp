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
    clock.cancel(id);
    clock.cancel(12345);
    clock.advance(milliseconds(100));
    EXPECT_EQ(fired, 0);
}

TEST(ManualClock, RunUntilIdleStopsOnEndlessChains)
{
    ManualClock clock;
    int fired = 0;
    std::function<void()> again = [&] {
        ++fired;
        clock.startTimer(milliseconds(1), again);
    };
    clock.startTimer(milliseconds(1), again);
    clock.runUntilIdle(50);
    EXPECT_EQ(fired, 50);
}

TEST(Scheduler, CurrentIsTheInstalledOne)
{
    ManualClock clock;
    Scheduler::setCurrent(&clock);
    EXPECT_EQ(&Scheduler::current(), &clock);
    Scheduler::setCurrent(nullptr);
    EXPECT_NE(&Scheduler::current(), &clock);
}

} // namespace
} // namespace korvell
