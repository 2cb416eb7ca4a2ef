/*
 * Runs callbacks after a delay or at a given microsecond, using a pool of single-shot Qt timers.
 * Starting one takes an idle timer or makes a new one and files the callback under a fresh id.
 * Firing and cancelling both pass through _release, which returns the timer to the pool. Moments
 * are measured on the clock started in the constructor.
 */
#include "ble/platform/qt_scheduler.h"

#include <QTimer>

#include <thread>

namespace korvell {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { _clock.start(); }

QtScheduler::~QtScheduler()
{
    // The timers are also children of this object. Deleting one takes it off the parent's list, so
    // QObject does not delete it again.
    for (auto& [timer, id] : _timerIds)
        delete timer;
}

Scheduler::TimerId QtScheduler::startTimer(std::chrono::milliseconds delay, Callback callback)
{
    return _start(delay, std::move(callback));
}

Scheduler::TimerId QtScheduler::startTimerAt(std::chrono::microseconds time, Callback callback)
{
    // The event loop may run a timer up to about a millisecond after its
    // whole-millisecond timeout: it is asked a millisecond early, and the rest
    // is waited out when it fires.
    const auto early = std::chrono::floor<std::chrono::milliseconds>(time - preciseNow()) - kEarlyWake;
    // With 5.7 ms to go, the timer runs for 5 - 1 = 4 ms and waitUntil covers the rest; a moment
    // already past gives 0.
    return _start(std::max(early, std::chrono::milliseconds{0}), std::move(callback), time);
}

Scheduler::TimerId QtScheduler::_start(std::chrono::milliseconds interval, Callback callback,
                                      std::optional<std::chrono::microseconds> at)
{
    QTimer* timer = nullptr;
    if (!_idle.empty()) {
        timer = _idle.back();
        _idle.pop_back();
    } else {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        // Connected once per timer, not per start: the current id is looked up when it fires.
        connect(timer, &QTimer::timeout, this, [this, timer] { _fired(timer); });
    }
    const TimerId id = _nextId++;
    _timerIds[timer] = id;
    _pending.emplace(id, Pending{timer, std::move(callback), at});
    timer->start(std::max(interval, std::chrono::milliseconds{0}));
    return id;
}

void QtScheduler::_fired(QTimer* timer)
{
    const auto id = _timerIds.find(timer);
    if (id == _timerIds.end())
        return;
    const auto pending = _pending.find(id->second);
    if (pending == _pending.end())
        return;
    const Callback callback = std::move(pending->second.callback);
    const auto at = pending->second.at;
    // Released before the callback runs, so the callback may start a timer that reuses this one,
    // and cancelling its own id does nothing.
    _release(pending);
    if (at)
        waitUntil(*at);
    if (callback)
        callback();
}

void QtScheduler::_release(std::map<TimerId, Pending>::iterator pending)
{
    QTimer* timer = pending->second.timer;
    timer->stop();
    _timerIds[timer] = kNoTimer;
    _idle.push_back(timer);
    _pending.erase(pending);
}

void QtScheduler::cancel(TimerId id)
{
    const auto found = _pending.find(id);
    if (found != _pending.end())
        _release(found);
}

std::chrono::milliseconds QtScheduler::now() const { return std::chrono::milliseconds(_clock.elapsed()); }

std::chrono::microseconds QtScheduler::preciseNow() const
{
    return std::chrono::microseconds(_clock.nsecsElapsed() / 1000);
}

void QtScheduler::waitUntil(std::chrono::microseconds time)
{
    // Sleeps while the thread's wake-up lateness (tens of microseconds) cannot
    // overshoot, and spins the last stretch.
    for (auto left = time - preciseNow(); left.count() > 0; left = time - preciseNow()) {
        // With 1700 us left it sleeps 1500, then checks the clock again.
        if (left > kSpin)
            std::this_thread::sleep_for(left - kSpin);
    }
}

} // namespace korvell
