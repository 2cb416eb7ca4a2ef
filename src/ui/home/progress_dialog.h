#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/modal_overlay.h"
#include "ui/home/scheduled_timer.h"

#include <chrono>

class QProgressBar;

namespace korvell {

// A title over a horizontal progress bar (the download and the import). The
// user is never left behind it: when the link drops, or nothing moves for
// kStallTimeout, it closes without success and a toast says what happened.
class ProgressDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kStallTimeout{15};
    static constexpr int kBarRange = 1000;

    double progress() const { return _progress; }
    QProgressBar* bar() const { return _bar; }
    // Closes without success and shows reason (once; nothing when already closed).
    void fail(const QString& reason);

protected:
    // stalledText and linkLostText are the toasts for the two ways of giving up.
    ProgressDialog(QWidget* host, const QString& title, QString stalledText, QString linkLostText);

    // Fills the bar to share (0 ... 1).
    void setProgress(double share);
    // Something moved: the stall timer starts over.
    void keepAlive();
    void dispose() override;

private:
    QProgressBar* _bar = nullptr;
    double _progress = 0.0;
    QString _stalledText;
    QString _linkLostText;
    ScheduledTimer _stallTimer;
    ListenerHandle _linkDown;
};

} // namespace korvell
