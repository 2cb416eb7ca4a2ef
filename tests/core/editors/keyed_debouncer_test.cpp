/*
 * Checks the timer table that limits sends to one per key and period. The first trigger() for a
 * key starts a 100 ms timer on the current Scheduler, further ones join it, and the callback reads
 * its value only when the timer fires. The later tests cover lifetimes: cancelled entries,
 * replaced clocks and a debouncer destroyed before its timer.
 */
#include "core/models/keyed_debouncer.h"
#include "core/util/manual_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace korvell {
namespace {

using std::chrono::milliseconds;

class KeyedDebouncerTest : public ::testing::Test {
protected:
    void SetUp() override { Scheduler::setCurrent(&clock); }
    void TearDown() override
    {
        // Pending entries go while their clock is still installed; then the pointer is cleared,
        // because the clock is destroyed with the fixture.
        KeyedDebouncer::cancelAllPending();
        Scheduler::setCurrent(nullptr);
    }

    ManualClock clock;
    KeyedDebouncer debouncer;
};

TEST_F(KeyedDebouncerTest, OneSendPerPeriodReadingTheValueAtFireTime)
{
    int stored = 0;
    std::vector<std::pair<milliseconds, int>> sent;
    const auto change = [&](int value) {
        stored = value;
        // Reads the variable by reference at fire time, so the send at 100 sees the 3 set at 99
        // and not the 1 that started the timer.
        debouncer.trigger({3}, [&] { sent.emplace_back(clock.now(), stored); });
    };
    change(1);
    clock.advance(milliseconds(40));
    change(2);
    clock.advance(milliseconds(59));
    change(3);
    EXPECT_TRUE(sent.empty());
    clock.advance(milliseconds(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(milliseconds(100), 3));
    EXPECT_FALSE(debouncer.isPending({3}));

    // The next change opens a new period of its own.
    clock.advance(milliseconds(30));
    change(4);
    clock.advance(milliseconds(99));
    EXPECT_EQ(sent.size(), 1u);
    clock.advance(milliseconds(1));
    ASSERT_EQ(sent.size(), 2u);
    // Changed at 130, sent at 230: the period counts from the change, not from the previous send.
    EXPECT_EQ(sent[1], std::make_pair(milliseconds(230), 4));
}

TEST_F(KeyedDebouncerTest, KeysNeverShareATimer)
{
    std::vector<DebounceKey> sent;
    // The last key extends the first by one part and must still count as a different one.
    const DebounceKey keys[] = {{0, 3}, {0, 4}, {1, 3}, {0, 3, 1}};
    for (const DebounceKey& key : keys)
        EXPECT_TRUE(debouncer.trigger(key, [&sent, key] { sent.push_back(key); }));
    // The key is already pending, so trigger() returns false and this callback is dropped: 99
    // never appears in the list.
    EXPECT_FALSE(debouncer.trigger({0, 3}, [&] { sent.push_back({99}); }));
    EXPECT_EQ(debouncer.pendingCount(), 4u);
    clock.advance(milliseconds(100));
    EXPECT_EQ(sent, std::vector<DebounceKey>(std::begin(keys), std::end(keys)));
}

TEST_F(KeyedDebouncerTest, SeparateDebouncersKeepSeparateTables)
{
    KeyedDebouncer other;
    int sends = 0;
    debouncer.trigger({5}, [&] { ++sends; });
    // True means a new timer was started, although the other debouncer has the same key pending.
    EXPECT_TRUE(other.trigger({5}, [&] { ++sends; }));
    clock.advance(milliseconds(100));
    EXPECT_EQ(sends, 2);
}

TEST_F(KeyedDebouncerTest, CancelAllPendingDropsEntriesOfEveryDebouncerWithoutSending)
{
    KeyedDebouncer other;
    int sends = 0;
    debouncer.trigger({1}, [&] { ++sends; });
    other.trigger({2}, [&] { ++sends; });
    KeyedDebouncer::cancelAllPending();
    EXPECT_EQ(debouncer.pendingCount() + other.pendingCount(), 0u);
    // The timers are also taken off the clock, not merely ignored when they fire.
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(milliseconds(500));
    EXPECT_EQ(sends, 0);
}

TEST_F(KeyedDebouncerTest, EntryOfAReplacedClockNeitherBlocksTheKeyNorSends)
{
    int oldSends = 0;
    int newSends = 0;
    debouncer.trigger({7}, [&] { ++oldSends; });
    ManualClock next;
    Scheduler::setCurrent(&next);
    EXPECT_FALSE(debouncer.isPending({7}));
    EXPECT_TRUE(debouncer.trigger({7}, [&] { ++newSends; }));
    clock.advance(milliseconds(100)); // the old clock still holds its timer
    EXPECT_EQ(oldSends, 0);
    next.advance(milliseconds(100));
    EXPECT_EQ(newSends, 1);
    // The local clock ends with this function, before TearDown() runs, so the fixture's clock must
    // be current again.
    Scheduler::setCurrent(&clock);
}

TEST_F(KeyedDebouncerTest, ClockRebuiltAtTheSameAddressIsANewClock)
{
    // Test fixtures often get their clock at the address of the previous one.
    std::optional<ManualClock> place;
    place.emplace();
    Scheduler::setCurrent(&*place);
    int sends = 0;
    debouncer.trigger({1}, [&] { ++sends; });
    // Destroys the first clock and builds another in the same storage. The address stays equal, so
    // comparing pointers could not tell them apart.
    place.emplace();
    EXPECT_TRUE(debouncer.trigger({1}, [&] { ++sends; }));
    debouncer.cancelAll(); // cancels on the new clock only
    EXPECT_EQ(place->pendingCount(), 0u);
    place->advance(milliseconds(100));
    // The first callback went with its clock and the second was cancelled.
    EXPECT_EQ(sends, 0);
    Scheduler::setCurrent(&clock);
}

TEST_F(KeyedDebouncerTest, TimerOutlivingItsDebouncerDoesNothing)
{
    int sends = 0;
    {
        KeyedDebouncer shortLived;
        shortLived.trigger({1}, [&] { ++sends; });
    }
    // The destructor leaves the timer on the clock, so the timer must find out by itself that its
    // debouncer is gone.
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(milliseconds(100));
    EXPECT_EQ(sends, 0);
}

} // namespace
} // namespace korvell
