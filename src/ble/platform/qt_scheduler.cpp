#include "ble/platform/qt_scheduler.h"

#include <QTimer>

namespace korvell {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) { _clock.start(); }

QtScheduler::~QtScheduler()
{
    for (auto& [id, timer] : _timers)
        delete timer;
}

Scheduler::TimerId QtScheduler::startTimer(std::chrono::milliseconds delay, Callback callback)
{
    const TimerId id = _nextId++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, callback = std::move(callback)] {
        const auto found = _timers.find(id);
        if (found == _timers.end())
            return;
        found->second->deleteLater();
        _timers.erase(found);
        if (callback)
            callback();
    });
    _timers.emplace(id, timer);
    timer->start(delay);
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    const auto found = _timers.find(id);
    if (found == _timers.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    _timers.erase(found);
}

std::chrono::milliseconds QtScheduler::now() const { return std::chrono::milliseconds(_clock.elapsed()); }

} // namespace korvell
