#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

namespace korvell {

// Undo (Ctrl+Z) and redo (Ctrl+Shift+Z, Ctrl+Y) of the edit history wherever
// the focus is inside an area that edits parameters: the home screen, the
// measurement screens. A text field that has typing of its own to take back
// undoes that first, as a line edit does; once it has nothing left (or after
// Enter, when its value was committed and shown again), the keys reach the
// history. Dialogs over the screen keep the keys to themselves.
class HistoryKeys : public QObject {
    Q_OBJECT

public:
    // Adds the keys to area (and everything inside it that is not a window of its own).
    static void install(QWidget* area);

    // Whether event asks to undo or redo the history.
    static bool isUndo(const QKeyEvent* event);
    static bool isRedo(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HistoryKeys(QObject* parent) : QObject(parent) {}
    // The one filter of the application that hands the keys back from empty text fields.
    static void ensureFieldsGiveWay();
};

} // namespace korvell
