#pragma once

#include "core/util/listener_handle.h"

#include <QDialog>

class QLabel;
class QTabWidget;

namespace korvell {

class AlignmentPanel;
class AutoEqPanel;
class FilterListPanel;
class MeasurementListPanel;
class RtaPanel;
class SummedResponsePanel;
class TargetPanel;

// The measurement screens beside the EQ page, one tab each: the imported
// measurements, the target, filter lists, the auto-EQ fit, the summed
// response and the distance-based alignment. They act on the output the EQ
// page edits (and its linked partner).
class MeasurementDialog : public QDialog {
    Q_OBJECT

public:
    explicit MeasurementDialog(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    // Names the output the screens act on (and its linked partner).
    QLabel* outputLabel() const { return _output; }
    // Shows the output again (the page calls it when the link changes).
    void showOutput();
    MeasurementListPanel* listPanel() const { return _list; }
    TargetPanel* targetPanel() const { return _target; }
    FilterListPanel* filterListPanel() const { return _filterList; }
    AutoEqPanel* autoEqPanel() const { return _autoEq; }
    SummedResponsePanel* sumPanel() const { return _sum; }
    AlignmentPanel* alignmentPanel() const { return _alignment; }
    RtaPanel* rtaPanel() const { return _rta; }

private:
    QLabel* _output = nullptr;
    ListenerHandle _equalizerListener;
    QTabWidget* _tabs = nullptr;
    MeasurementListPanel* _list = nullptr;
    TargetPanel* _target = nullptr;
    FilterListPanel* _filterList = nullptr;
    AutoEqPanel* _autoEq = nullptr;
    SummedResponsePanel* _sum = nullptr;
    AlignmentPanel* _alignment = nullptr;
    RtaPanel* _rta = nullptr;
};

} // namespace korvell
