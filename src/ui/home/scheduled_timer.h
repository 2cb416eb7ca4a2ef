#pragma once

#include "core/util/scheduler.h"

#include <chrono>
#include <functional>

namespace korvell {

// One pending one-shot timer of Scheduler::current(), cancelled when restarted,
// cancelled explicitly or destroyed, so a dialog's timer never fires after the
// dialog is gone.
class ScheduledTimer {
public:
    ScheduledTimer() = default;
    ~ScheduledTimer() { cancel(); }
    ScheduledTimer(const ScheduledTimer&) = delete;
    ScheduledTimer& operator=(const ScheduledTimer&) = delete;

    void start(std::chrono::milliseconds delay, std::function<void()> onFire)
    {
        cancel();
        _id = Scheduler::current().startTimer(delay, [this, onFire = std::move(onFire)] {
            _id = Scheduler::kNoTimer;
            onFire();
        });
    }

    void cancel()
    {
        if (_id != Scheduler::kNoTimer) {
            Scheduler::current().cancel(_id);
            _id = Scheduler::kNoTimer;
        }
    }

    bool pending() const { return _id != Scheduler::kNoTimer; }

private:
    Scheduler::TimerId _id = Scheduler::kNoTimer;
};

} // namespace korvell
