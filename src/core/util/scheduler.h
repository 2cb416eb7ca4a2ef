#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace korvell {

// Time for the whole system: one-shot timers and a monotonic clock. The program
// installs a Qt implementation; tests install a ManualClock, so debounce and
// pacing are exercised deterministically. Timers fire on the UI thread.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    using Callback = std::function<void()>;
    static constexpr TimerId kNoTimer = 0;

    virtual ~Scheduler() = default;

    // Starts a one-shot timer; never returns kNoTimer.
    virtual TimerId startTimer(std::chrono::milliseconds delay, Callback callback) = 0;
    // Starts a one-shot timer that fires once preciseNow() has reached time, as
    // close after it as the platform can (a whole-millisecond timer alone may be
    // most of a millisecond late); a time already past fires as soon as possible.
    virtual TimerId startTimerAt(std::chrono::microseconds time, Callback callback) = 0;
    // Cancels a pending or repeating timer; an unknown or already fired id is ignored.
    virtual void cancel(TimerId id) = 0;
    // Monotonic time since an arbitrary origin.
    virtual std::chrono::milliseconds now() const = 0;
    // The same clock to the microsecond.
    virtual std::chrono::microseconds preciseNow() const = 0;
    // Returns once preciseNow() has reached time, without running timers: for
    // the last fraction of a millisecond that a timer cannot wait precisely.
    virtual void waitUntil(std::chrono::microseconds time) = 0;

    // The process-wide scheduler. Until one is installed, a ManualClock that is
    // never advanced stands in (timers then never fire).
    static Scheduler& current();
    // Installs a scheduler (not owned); nullptr returns to the stand-in.
    static void setCurrent(Scheduler* scheduler);

    // Unique per scheduler object for the whole run, so two schedulers that
    // live one after the other at the same address (tests' clocks) are told
    // apart by whoever remembers a timer.
    std::uint64_t serial() const { return _serial; }

protected:
    Scheduler();
    Scheduler(const Scheduler&) : Scheduler() {}
    Scheduler& operator=(const Scheduler&) { return *this; }

private:
    std::uint64_t _serial;
};

} // namespace korvell
