#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace korvell {

class ClickButton;
class ResponsePlot;

// The target the outputs are tuned towards: flat, the car house curve (bass
// rise in dB with its corner frequency, treble tilt in dB at 20 kHz) or a
// user's CSV (LOAD and SAVE through the file dialogs), and whether it follows
// the current output's measured level over a chosen range. The plot shows the
// target over the current output's measurement.
class TargetPanel : public QWidget {
    Q_OBJECT

public:
    enum Choice { Flat, House, User };

    explicit TargetPanel(QWidget* parent = nullptr);

    QComboBox* kindList() const { return _kind; }
    QDoubleSpinBox* bassRiseBox() const { return _bassRise; }
    QDoubleSpinBox* bassCornerBox() const { return _bassCorner; }
    QDoubleSpinBox* trebleTiltBox() const { return _trebleTilt; }
    QCheckBox* levelAlignedBox() const { return _aligned; }
    QDoubleSpinBox* levelLowBox() const { return _low; }
    QDoubleSpinBox* levelHighBox() const { return _high; }
    ClickButton* loadButton() const { return _load; }
    ClickButton* saveButton() const { return _save; }
    QLabel* messageLabel() const { return _message; }
    // Shown while the output's target is drawn at an applied fit's level.
    QLabel* fitLevelLabel() const { return _fitLevel; }
    ResponsePlot* plot() const { return _plot; }

private:
    void _choose(int choice);
    void _houseChanged();
    void _alignmentChanged();
    // True when a user target was read.
    bool _loadUserTarget();
    void _saveTarget();
    void _show();

    QComboBox* _kind = nullptr;
    QDoubleSpinBox* _bassRise = nullptr;
    QDoubleSpinBox* _bassCorner = nullptr;
    QDoubleSpinBox* _trebleTilt = nullptr;
    QCheckBox* _aligned = nullptr;
    QDoubleSpinBox* _low = nullptr;
    QDoubleSpinBox* _high = nullptr;
    ClickButton* _load = nullptr;
    ClickButton* _save = nullptr;
    QLabel* _message = nullptr;
    QLabel* _fitLevel = nullptr;
    ResponsePlot* _plot = nullptr;
    bool _showing = false;
    ListenerHandle _libraryListener;
    ListenerHandle _equalizerListener;
};

} // namespace korvell
