#include "core/util/manual_clock.h"

namespace korvell {

Scheduler::TimerId ManualClock::startTimer(std::chrono::milliseconds delay, Callback callback)
{
    if (delay.count() < 0)
        delay = std::chrono::milliseconds{0};
    const TimerId id = _nextId++;
    const auto due = _now + delay;
    _timers.emplace(std::make_pair(due, id), std::move(callback));
    _dueById.emplace(id, due);
    return id;
}

void ManualClock::cancel(TimerId id)
{
    const auto found = _dueById.find(id);
    if (found == _dueById.end())
        return;
    _timers.erase(std::make_pair(found->second, id));
    _dueById.erase(found);
}

bool ManualClock::fireNext(std::chrono::milliseconds limit)
{
    if (_timers.empty())
        return false;
    auto first = _timers.begin();
    if (first->first.first > limit)
        return false;
    _now = first->first.first;
    Callback callback = std::move(first->second);
    _dueById.erase(first->first.second);
    _timers.erase(first);
    if (callback)
        callback();
    return true;
}

void ManualClock::advance(std::chrono::milliseconds step) { advanceTo(_now + step); }

void ManualClock::advanceTo(std::chrono::milliseconds time)
{
    while (fireNext(time)) {
    }
    if (time > _now)
        _now = time;
}

void ManualClock::runUntilIdle(int maxSteps)
{
    for (int step = 0; step < maxSteps && !_timers.empty(); ++step)
        fireNext(_timers.begin()->first.first);
}

} // namespace korvell
