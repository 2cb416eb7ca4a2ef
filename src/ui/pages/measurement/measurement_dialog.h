#pragma once

#include <QDialog>

class QTabWidget;

namespace korvell {

class MeasurementListPanel;

// The measurement screens beside the EQ page, one tab each: the imported
// measurements, the target, filter lists, the auto-EQ fit, the summed
// response and the distance-based alignment. They act on the output the EQ
// page edits (and its linked partner).
class MeasurementDialog : public QDialog {
    Q_OBJECT

public:
    explicit MeasurementDialog(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    MeasurementListPanel* listPanel() const { return _list; }

private:
    QTabWidget* _tabs = nullptr;
    MeasurementListPanel* _list = nullptr;
};

} // namespace korvell
