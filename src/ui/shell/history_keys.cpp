#include "ui/shell/history_keys.h"

#include "core/models/history_replay.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>

namespace korvell {

namespace {
const QKeySequence kUndo(Qt::CTRL | Qt::Key_Z);
const QKeySequence kRedo(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
const QKeySequence kRedoAlternative(Qt::CTRL | Qt::Key_Y);

bool matches(const QKeyEvent* event, const QKeySequence& keys)
{
    return QKeySequence(event->keyCombination()) == keys;
}

// The text field that takes a key sent to widget: the widget itself, or the
// field inside a spin box (which hands its keys to it).
const QLineEdit* fieldOf(const QObject* widget)
{
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field;
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->findChild<const QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}
} // namespace

bool HistoryKeys::isUndo(const QKeyEvent* event) { return matches(event, kUndo); }

bool HistoryKeys::isRedo(const QKeyEvent* event) { return matches(event, kRedo) || matches(event, kRedoAlternative); }

void HistoryKeys::install(QWidget* area)
{
    ensureFieldsGiveWay();
    const auto add = [area](const QKeySequence& keys, bool (*action)()) {
        auto* shortcut = new QShortcut(keys, area);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, area, [action] { action(); });
    };
    add(kUndo, &HistoryReplay::undo);
    add(kRedo, &HistoryReplay::redo);
    add(kRedoAlternative, &HistoryReplay::redo);
}

void HistoryKeys::ensureFieldsGiveWay()
{
    static HistoryKeys* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HistoryKeys(qApp);
    qApp->installEventFilter(filter);
}

bool HistoryKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A line edit claims the undo and redo keys whenever it is editable, even
    // with nothing to take back; then they would never reach the history.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = isUndo(key);
    if (!undo && !isRedo(key))
        return false;
    const QLineEdit* field = fieldOf(watched);
    if (!field || field->isReadOnly())
        return false;
    if (undo ? field->isUndoAvailable() : field->isRedoAvailable())
        return false;
    // Not taken here: the key goes on to the window's shortcuts.
    event->ignore();
    return true;
}

} // namespace korvell
