#pragma once

#include "core/util/scheduler.h"

#include <map>
#include <utility>

namespace korvell {

// A scheduler whose time moves only when a test advances it. Due timers fire in
// time order (ties in start order); a timer started by a firing timer fires in
// the same advance if it falls due before its end. A timer started for a
// microsecond fires exactly then.
class ManualClock : public Scheduler {
public:
    TimerId startTimer(std::chrono::milliseconds delay, Callback callback) override;
    TimerId startTimerAt(std::chrono::microseconds time, Callback callback) override;
    void cancel(TimerId id) override;
    std::chrono::milliseconds now() const override { return std::chrono::floor<std::chrono::milliseconds>(_now); }
    std::chrono::microseconds preciseNow() const override { return _now; }
    // Time moves on to time; no timer fires, as none would while a program waits.
    void waitUntil(std::chrono::microseconds time) override;

    void advance(std::chrono::microseconds step);
    void advanceTo(std::chrono::microseconds time);
    // Advances until no timer is pending (bounded, so a timer chain that never ends
    // stops after maxSteps timers).
    void runUntilIdle(int maxSteps = 1000000);
    std::size_t pendingCount() const { return _timers.size(); }

private:
    struct Timer {
        Callback callback;
    };
    // Key (due time, id) orders by time and then by start order.
    std::map<std::pair<std::chrono::microseconds, TimerId>, Timer> _timers;
    std::map<TimerId, std::chrono::microseconds> _dueById;
    std::chrono::microseconds _now{0};
    TimerId _nextId = 1;

    TimerId add(std::chrono::microseconds due, Timer timer);
    bool fireNext(std::chrono::microseconds limit);
};

} // namespace korvell
