#pragma once

#include "core/util/scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <map>
#include <optional>
#include <vector>

class QTimer;

namespace korvell {

// The program's scheduler: precise Qt timers on the UI thread's event loop and
// a monotonic clock. A timer for a microsecond wakes a little early and waits
// out the rest, as the event loop's timers keep only whole milliseconds. Timers are kept and reused once they have fired or been
// cancelled, so a stream of pauses (every piece a frame is cut into) allocates
// nothing.
class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT

public:
    // How much earlier than asked a precise timer wakes, and the last stretch
    // of a wait that is spun rather than slept.
    static constexpr std::chrono::milliseconds kEarlyWake{1};
    static constexpr std::chrono::microseconds kSpin{200};

    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId startTimer(std::chrono::milliseconds delay, Callback callback) override;
    TimerId startTimerAt(std::chrono::microseconds time, Callback callback) override;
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
        std::optional<std::chrono::microseconds> at; // the moment a precise timer waits for
    };

    TimerId _start(std::chrono::milliseconds interval, Callback callback,
                   std::optional<std::chrono::microseconds> at = std::nullopt);
    void _fired(QTimer* timer);
    void _release(std::map<TimerId, Pending>::iterator pending);

    QElapsedTimer _clock;
    std::map<TimerId, Pending> _pending;
    std::map<QTimer*, TimerId> _timerIds; // every timer made; kNoTimer while idle
    std::vector<QTimer*> _idle;
    TimerId _nextId = 1;
};

} // namespace korvell
