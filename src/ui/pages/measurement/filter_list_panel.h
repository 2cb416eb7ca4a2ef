#pragma once

#include "core/measurement/filter_list_import.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;

namespace korvell {

class ClickButton;

// Filter lists for the output the EQ page edits: EXPORT writes its active
// bands; IMPORT reads a list and shows what it yields. A list that fits
// completely can be applied; otherwise the report lists every line that
// cannot become a band and nothing is applied unless the user chooses to
// apply what can be. Beside the report, the bands that applying would set.
// Applying is one undoable step.
class FilterListPanel : public QWidget {
    Q_OBJECT

public:
    explicit FilterListPanel(QWidget* parent = nullptr);

    ClickButton* importButton() const { return _import; }
    ClickButton* exportButton() const { return _export; }
    ClickButton* applyButton() const { return _apply; }
    ClickButton* applyPartButton() const { return _applyPart; }
    QListWidget* report() const { return _report; }
    QListWidget* plannedList() const { return _planned; }
    QLabel* messageLabel() const { return _message; }

private:
    void _importList();
    void _exportList();
    void _applyList();
    void _showPending();

    ClickButton* _import = nullptr;
    ClickButton* _export = nullptr;
    ClickButton* _apply = nullptr;
    ClickButton* _applyPart = nullptr;
    QListWidget* _report = nullptr;
    QListWidget* _planned = nullptr;
    QLabel* _message = nullptr;
    std::optional<FilterListImport> _pending;
    int _pendingOutput = -1;
    ListenerHandle _equalizerListener;
};

} // namespace korvell
