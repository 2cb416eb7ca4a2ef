#pragma once

#include "core/util/scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <map>

class QTimer;

namespace korvell {

// The program's scheduler: Qt single-shot timers on the UI thread's event loop
// and a monotonic clock.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT

public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId startTimer(std::chrono::milliseconds delay, Callback callback) override;
    void cancel(TimerId id) override;
    std::chrono::milliseconds now() const override;

private:
    QElapsedTimer _clock;
    std::map<TimerId, QTimer*> _timers;
    TimerId _nextId = 1;
};

} // namespace korvell
