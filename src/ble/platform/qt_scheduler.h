#pragma once

#include "core/util/scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <map>
#include <vector>

class QTimer;

namespace korvell {

// The program's scheduler: precise Qt timers on the UI thread's event loop and
// a monotonic clock. Timers are kept and reused once they have fired or been
// cancelled, so a stream of pauses (every piece a frame is cut into) allocates
// nothing.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT

public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId startTimer(std::chrono::milliseconds delay, Callback callback) override;
    TimerId startRepeatingTimer(std::chrono::milliseconds period, Callback callback) override;
    void cancel(TimerId id) override;
    std::chrono::milliseconds now() const override;
    std::chrono::microseconds preciseNow() const override;
    void waitUntil(std::chrono::microseconds time) override;

    // Timers made so far (pending and idle): stays small however many fire.
    std::size_t timerCount() const { return _timerIds.size(); }

private:
    struct Pending {
        QTimer* timer = nullptr;
        Callback callback;
        bool repeating = false;
    };

    TimerId _start(std::chrono::milliseconds interval, Callback callback, bool repeating);
    void _fired(QTimer* timer);
    void _release(std::map<TimerId, Pending>::iterator pending);

    QElapsedTimer _clock;
    std::map<TimerId, Pending> _pending;
    std::map<QTimer*, TimerId> _timerIds; // every timer made; kNoTimer while idle
    std::vector<QTimer*> _idle;
    TimerId _nextId = 1;
};

} // namespace korvell
