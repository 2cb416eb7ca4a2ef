/*
 * Keeps the pending timers in a map sorted by due time and id, and a second map from id to due
 * time, with which cancel rebuilds the key. Both maps hold the same timers, so each change touches
 * both. Timers enter through add and fire through fireNext, which first moves the time on to the
 * due moment.
 */
#include "core/util/manual_clock.h"

#include <algorithm>

namespace korvell {

Scheduler::TimerId ManualClock::add(std::chrono::microseconds due, Timer timer)
{
    const TimerId id = _nextId++;
    _timers.emplace(std::make_pair(due, id), std::move(timer));
    _dueById.emplace(id, due);
    return id;
}

Scheduler::TimerId ManualClock::startTimer(std::chrono::milliseconds delay, Callback callback)
{
    return add(_now + std::max(delay, std::chrono::milliseconds{0}), Timer{std::move(callback)});
}

Scheduler::TimerId ManualClock::startTimerAt(std::chrono::microseconds time, Callback callback)
{
    return add(std::max(time, _now), Timer{std::move(callback)});
}

void ManualClock::cancel(TimerId id)
{
    const auto found = _dueById.find(id);
    if (found == _dueById.end())
        return;
    _timers.erase(std::make_pair(found->second, id));
    _dueById.erase(found);
}

void ManualClock::waitUntil(std::chrono::microseconds time)
{
    if (time > _now)
        _now = time;
}

bool ManualClock::fireNext(std::chrono::microseconds limit)
{
    if (_timers.empty())
        return false;
    auto first = _timers.begin();
    const auto [due, id] = first->first;
    if (due > limit)
        return false;
    // A wait may have carried the time past a timer's due time: time never goes back.
    _now = std::max(_now, due);
    // Taken out of both maps before the call, so the callback may start or cancel timers, even its
    // own id.
    Timer timer = std::move(first->second);
    _timers.erase(first);
    _dueById.erase(id);
    if (timer.callback)
        timer.callback();
    return true;
}

void ManualClock::advance(std::chrono::microseconds step) { advanceTo(_now + step); }

void ManualClock::advanceTo(std::chrono::microseconds time)
{
    while (fireNext(time)) {
    }
    // With a timer due at 3, advanceTo(5) fires it at 3 and then ends at 5.
    if (time > _now)
        _now = time;
}

void ManualClock::runUntilIdle(int maxSteps)
{
    for (int step = 0; step < maxSteps && !_timers.empty(); ++step)
        fireNext(_timers.begin()->first.first);
}

} // namespace korvell
