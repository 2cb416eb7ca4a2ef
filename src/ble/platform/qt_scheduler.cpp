#include "ble/platform/qt_scheduler.h"

#include <QTimer>

#include <thread>

namespace korvell {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { _clock.start(); }

QtScheduler::~QtScheduler()
{
    for (auto& [timer, id] : _timerIds)
        delete timer;
}

Scheduler::TimerId QtScheduler::startTimer(std::chrono::milliseconds delay, Callback callback)
{
    return _start(delay, std::move(callback), false);
}

Scheduler::TimerId QtScheduler::startRepeatingTimer(std::chrono::milliseconds period, Callback callback)
{
    // A precise repeating QTimer keeps its phase: each next timeout is the last
    // one plus the period, not the moment the last one was handled plus the period.
    return _start(std::max(period, std::chrono::milliseconds{1}), std::move(callback), true);
}

Scheduler::TimerId QtScheduler::_start(std::chrono::milliseconds interval, Callback callback, bool repeating)
{
    QTimer* timer = nullptr;
    if (!_idle.empty()) {
        timer = _idle.back();
        _idle.pop_back();
    } else {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, this, [this, timer] { _fired(timer); });
    }
    const TimerId id = _nextId++;
    _timerIds[timer] = id;
    _pending.emplace(id, Pending{timer, std::move(callback), repeating});
    timer->setSingleShot(!repeating);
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
    if (pending->second.repeating) {
        // A copy: the callback may cancel its own timer.
        const Callback callback = pending->second.callback;
        if (callback)
            callback();
        return;
    }
    const Callback callback = std::move(pending->second.callback);
    _release(pending);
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
    // Meant for fractions of a millisecond; anything longer sleeps most of it.
    for (auto left = time - preciseNow(); left.count() > 0; left = time - preciseNow()) {
        if (left > std::chrono::milliseconds(2))
            std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
    }
}

} // namespace korvell
