#pragma once

#include "core/measurement/time_alignment.h"
#include "core/store/limits.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>

class QDoubleSpinBox;
class QLabel;

namespace korvell {

class ClickButton;

// Distance-based time alignment: per output, the distance from its speaker to
// the listening seat (remembered with the measurements; the lowest value,
// shown as "—", means none). The delays that make every arrival coincide with
// the farthest speaker's are shown as they are typed, and APPLY DELAYS puts
// them into the outputs as one undoable step.
class AlignmentPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr double kNoDistance = -1.0;

    explicit AlignmentPanel(QWidget* parent = nullptr);

    QDoubleSpinBox* distanceBox(int output) const { return _distances[static_cast<std::size_t>(output)]; }
    QLabel* delayLabel(int output) const { return _delays[static_cast<std::size_t>(output)]; }
    ClickButton* applyButton() const { return _apply; }
    QLabel* messageLabel() const { return _message; }

private:
    void _distanceChanged(int output, double value);
    void _show();

    std::array<QLabel*, kOutputCount> _names{};
    std::array<QDoubleSpinBox*, kOutputCount> _distances{};
    std::array<QLabel*, kOutputCount> _delays{};
    ClickButton* _apply = nullptr;
    QLabel* _message = nullptr;
    TimeAlignment::Result _result;
    bool _showing = false;
    ListenerHandle _libraryListener;
    ListenerHandle _deviceListener;
    ListenerHandle _delayListener;
};

} // namespace korvell
