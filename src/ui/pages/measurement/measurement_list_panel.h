#pragma once

#include "core/store/limits.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>

class QComboBox;
class QLabel;

namespace korvell {

class ClickButton;

// The imported measurements, one row per output: the file it came from, IMPORT
// (through the installed file dialogs) and REMOVE; above them the smoothing
// they are shown and fitted on. A file that cannot be read is refused with the
// reader's reason and changes nothing.
class MeasurementListPanel : public QWidget {
    Q_OBJECT

public:
    explicit MeasurementListPanel(QWidget* parent = nullptr);

    ClickButton* importButton(int output) const { return _import[static_cast<std::size_t>(output)]; }
    ClickButton* removeButton(int output) const { return _remove[static_cast<std::size_t>(output)]; }
    QLabel* fileLabel(int output) const { return _files[static_cast<std::size_t>(output)]; }
    QComboBox* smoothingList() const { return _smoothing; }
    QLabel* messageLabel() const { return _message; }

private:
    void _importInto(int output);
    void _show();

    std::array<ClickButton*, kOutputCount> _import{};
    std::array<ClickButton*, kOutputCount> _remove{};
    std::array<QLabel*, kOutputCount> _names{};
    std::array<QLabel*, kOutputCount> _files{};
    QComboBox* _smoothing = nullptr;
    QLabel* _message = nullptr;
    ListenerHandle _libraryListener;
    ListenerHandle _deviceListener;
};

} // namespace korvell
