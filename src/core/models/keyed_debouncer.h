#pragma once

#include "core/util/scheduler.h"

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace korvell {

// Key of one debounce entry: up to three indexes, e.g. (channel, band), an
// output alone, or a route cell (kind, input, output). Unused places stay 0.
struct DebounceKey {
    int first = 0;
    int second = 0;
    int third = 0;

    auto operator<=>(const DebounceKey&) const = default;
};

// The editors' rate limit towards the DSP: at most one command per key and
// period. The first change of a key starts a one-shot timer on
// Scheduler::current(); while it is pending further changes only update the
// store (the caller's part). When it fires it removes its entry and then runs
// the send action, which builds its message from the store at that moment, so
// the latest value goes out. A change after that starts a new period.
// Pending timers are deliberately not cancelled on disconnection, mode switch
// or preset load: they send whatever the store holds when they fire.
class KeyedDebouncer {
public:
    using Action = std::function<void()>;
    static constexpr std::chrono::milliseconds kPeriod{100};

    KeyedDebouncer() : KeyedDebouncer(kPeriod) {}
    explicit KeyedDebouncer(std::chrono::milliseconds period);
    ~KeyedDebouncer();
    KeyedDebouncer(const KeyedDebouncer&) = delete;
    KeyedDebouncer& operator=(const KeyedDebouncer&) = delete;

    // Starts a period for key that runs send when it ends, unless one is
    // already pending (then send is dropped). Returns true when a timer started.
    // An entry left behind by an earlier scheduler (a test's replaced clock)
    // can never fire here, so it does not block the key.
    bool trigger(const DebounceKey& key, Action send);

    // Entries whose timer runs on the current scheduler.
    bool isPending(const DebounceKey& key) const;
    std::size_t pendingCount() const;

    // Drops every pending entry without sending; timers on the scheduler that
    // is current now are cancelled, timers of an earlier scheduler are
    // disowned (they find no entry when they fire and do nothing).
    void cancelAll();

    // cancelAll() on every debouncer of the process. Test fixtures call it
    // before they replace or remove their clock, so that no entry of a dead
    // clock blocks a key in the next test.
    static void cancelAllPending();

private:
    struct Entry {
        std::uint64_t scheduler; // serial of the scheduler that runs the timer
        Scheduler::TimerId timer;
    };
    // Shared with the timer callbacks so a callback that outlives its
    // debouncer (or whose entry was dropped) finds nothing to do.
    struct State {
        std::map<DebounceKey, Entry> pending;
    };

    void _fire(const DebounceKey& key, const Entry& fired, const Action& send);

    std::chrono::milliseconds _period;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace korvell
