#pragma once

#include "core/util/scheduler.h"

#include <map>
#include <utility>

namespace korvell {

// A scheduler whose time moves only when a test advances it. Due timers fire in
// time order (ties in start order); a timer started by a firing timer fires in
// the same advance if it falls due before its end.
class ManualClock : public Scheduler {
public:
    TimerId startTimer(std::chrono::milliseconds delay, Callback callback) override;
    void cancel(TimerId id) override;
    std::chrono::milliseconds now() const override { return _now; }

    void advance(std::chrono::milliseconds step);
    void advanceTo(std::chrono::milliseconds time);
    // Advances until no timer is pending (bounded, so a timer chain that never ends
    // stops after maxSteps timers).
    void runUntilIdle(int maxSteps = 1000000);
    std::size_t pendingCount() const { return _timers.size(); }

private:
    // Key (due time, id) orders by time and then by start order.
    std::map<std::pair<std::chrono::milliseconds, TimerId>, Callback> _timers;
    std::map<TimerId, std::chrono::milliseconds> _dueById;
    std::chrono::milliseconds _now{0};
    TimerId _nextId = 1;

    bool fireNext(std::chrono::milliseconds limit);
};

} // namespace korvell
