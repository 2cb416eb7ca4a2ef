#include "core/models/keyed_debouncer.h"

#include <algorithm>
#include <set>

namespace korvell {

namespace {
// Every live debouncer; never destroyed, so static debouncers may register and
// unregister in any order during start-up and shutdown.
std::set<KeyedDebouncer*>& registry()
{
    static auto* debouncers = new std::set<KeyedDebouncer*>();
    return *debouncers;
}
} // namespace

KeyedDebouncer::KeyedDebouncer(std::chrono::milliseconds period) : _period(period)
{
    registry().insert(this);
}

// Leaves its timers to the scheduler: they hold only a weak reference to the
// table and do nothing once it is gone. Cancelling here could reach a
// scheduler that process shutdown has already destroyed.
KeyedDebouncer::~KeyedDebouncer() { registry().erase(this); }

bool KeyedDebouncer::trigger(const DebounceKey& key, Action send)
{
    if (isPending(key))
        return false;
    Scheduler& scheduler = Scheduler::current();
    std::weak_ptr<State> state = _state;
    // The id is known only after startTimer returns; the callback reads it from
    // the entry it finds, so it is passed through a shared cell.
    auto id = std::make_shared<Scheduler::TimerId>(Scheduler::kNoTimer);
    const std::uint64_t owner = scheduler.serial();
    const Scheduler::TimerId timer = scheduler.startTimer(_period, [this, state, key, owner, id, send = std::move(send)] {
        if (state.lock())
            _fire(key, Entry{owner, *id}, send);
    });
    *id = timer;
    _state->pending.insert_or_assign(key, Entry{owner, timer});
    return true;
}

void KeyedDebouncer::_fire(const DebounceKey& key, const Entry& fired, const Action& send)
{
    const auto found = _state->pending.find(key);
    if (found == _state->pending.end() || found->second.timer != fired.timer || found->second.scheduler != fired.scheduler)
        return;
    _state->pending.erase(found);
    if (send)
        send();
}

bool KeyedDebouncer::isPending(const DebounceKey& key) const
{
    const auto found = _state->pending.find(key);
    return found != _state->pending.end() && found->second.scheduler == Scheduler::current().serial();
}

std::size_t KeyedDebouncer::pendingCount() const
{
    const std::uint64_t current = Scheduler::current().serial();
    return static_cast<std::size_t>(std::count_if(_state->pending.begin(), _state->pending.end(),
                                                  [current](const auto& entry) { return entry.second.scheduler == current; }));
}

void KeyedDebouncer::cancelAll()
{
    Scheduler& current = Scheduler::current();
    for (const auto& [key, entry] : _state->pending) {
        // Only the current scheduler is known to be alive.
        if (entry.scheduler == current.serial())
            current.cancel(entry.timer);
    }
    _state->pending.clear();
}

void KeyedDebouncer::cancelAllPending()
{
    for (KeyedDebouncer* debouncer : registry())
        debouncer->cancelAll();
}

} // namespace korvell
