#pragma once

#include "core/measurement/auto_eq_result.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace korvell {

class ClickButton;
class ResponsePlot;

// The auto-EQ fit for the output the EQ page edits: the range (limited to the
// measurement), the number of bands, the largest boost (0 dB: cuts only) and
// the Q range, and how far the fit may lower the whole output to meet dips
// (default: 0 dB cuts only, the largest boost with boosts). PROPOSE shows the proposed bands, the RMS error before and
// after and the predicted curve with the target at the fit's level; APPLY
// puts the bands into the output as one undoable step. A proposal belongs to one output and to the
// set it was fitted on: any change of the output's processing or of the
// measurement withdraws it.
class AutoEqPanel : public QWidget {
    Q_OBJECT

public:
    explicit AutoEqPanel(QWidget* parent = nullptr);

    QDoubleSpinBox* lowBox() const { return _low; }
    QDoubleSpinBox* highBox() const { return _high; }
    QSpinBox* bandsBox() const { return _bands; }
    QDoubleSpinBox* maxBoostBox() const { return _maxBoost; }
    // At its lowest it says "default": 0 dB cuts only, the largest boost with boosts.
    QDoubleSpinBox* maxLevelDropBox() const { return _maxLevelDrop; }
    QDoubleSpinBox* minQBox() const { return _minQ; }
    QDoubleSpinBox* maxQBox() const { return _maxQ; }
    ClickButton* proposeButton() const { return _propose; }
    ClickButton* applyButton() const { return _apply; }
    QTableWidget* bandTable() const { return _table; }
    QLabel* messageLabel() const { return _message; }
    ResponsePlot* plot() const { return _plot; }
    const std::optional<AutoEqResult>& proposal() const { return _proposal; }

private:
    void _proposeFit();
    void _applyFit();
    void _withdraw();
    void _show();

    QDoubleSpinBox* _low = nullptr;
    QDoubleSpinBox* _high = nullptr;
    QSpinBox* _bands = nullptr;
    QDoubleSpinBox* _maxBoost = nullptr;
    QDoubleSpinBox* _maxLevelDrop = nullptr;
    QDoubleSpinBox* _minQ = nullptr;
    QDoubleSpinBox* _maxQ = nullptr;
    ClickButton* _propose = nullptr;
    ClickButton* _apply = nullptr;
    QTableWidget* _table = nullptr;
    QLabel* _message = nullptr;
    ResponsePlot* _plot = nullptr;
    std::optional<AutoEqResult> _proposal;
    int _proposalOutput = -1;
    bool _applying = false;
    ListenerHandle _libraryListener;
    ListenerHandle _equalizerListener;
    ListenerHandle _crossOverListener;
    ListenerHandle _volumeListener;
};

} // namespace korvell
