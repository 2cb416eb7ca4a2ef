#pragma once

#include "ui/home/scheduled_timer.h"

#include <QLabel>

#include <chrono>

namespace korvell {

// The short note an entry box shows when what was typed lies outside its range
// or a keystroke was refused ("0 … 100 %"). It sits on the box's window just
// under the field (above it when there is no room below) and hides by itself.
class RangeHint : public QLabel {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShownFor{1500};

    explicit RangeHint(QWidget* window);

    // Shows text next to anchor for kShownFor, restarting the time if shown.
    void showBeside(QWidget* anchor, const QString& text);

private:
    ScheduledTimer _hide;
};

} // namespace korvell
