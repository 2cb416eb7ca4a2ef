/*
 * Gives combo boxes their own accessibility interface through a factory registered with
 * QAccessible. The factory wraps a matching box, and the overrides add its value, its popup state
 * and its popup actions to what QAccessibleWidget reports.
 */
#include "ui/widgets/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace korvell {

namespace {

// Answers for a combo box at its most derived class, before Qt's own interface
// is asked for the plain QComboBox.
QAccessibleInterface* comboBoxFactory(const QString& className, QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    // Qt asks with one class name after another up the inheritance chain, so a subclass is matched
    // on the first query, by its own name.
    if (!box || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new ComboBoxAccessible(box);
}

} // namespace

ComboBoxAccessible::ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

void ComboBoxAccessible::install()
{
    // The initialiser of a local static runs once, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(comboBoxFactory);
        return true;
    }();
    (void)installed;
}

QComboBox* ComboBoxAccessible::box() const { return static_cast<QComboBox*>(widget()); }

QString ComboBoxAccessible::text(QAccessible::Text t) const
{
    // An editable box reports what its line edit holds; other text roles, the name included, go to
    // the base class.
    if (t == QAccessible::Value)
        return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    return QAccessibleWidget::text(t);
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // The popup counts as open while its view is visible, so exactly one of expanded and collapsed
    // is set.
    const bool open = box()->view() && box()->view()->isVisible();
    state.expanded = open;
    state.collapsed = !open;
    state.editable = box()->isEditable();
    return state;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void ComboBoxAccessible::doAction(const QString& actionName)
{
    // Both actions toggle: on an open box they close the popup.
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (box()->view() && box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

} // namespace korvell
