#include "ui/home/selector_box.h"

#include "ui/widgets/combo_box_accessible.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/pill_button.h"

#include <QListView>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QStandardItemModel>
#include <QWheelEvent>

namespace korvell {

SelectorBox::SelectorBox(QWidget* parent) : QComboBox(parent)
{
    ComboBoxAccessible::install();
    _model = new QStandardItemModel(this);
    setModel(_model);
    setView(new QListView(this)); // lets the style sheet colour the entries
    // The menu delegate keeps room for a tick before the current entry, which
    // shifts it right of the others; the plain delegate lines them all up.
    setItemDelegate(new QStyledItemDelegate(this));
    setFixedHeight(PillButton::kHeight);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setStyleSheet(QStringLiteral(
        "QComboBox { combobox-popup: 0; background: #2A2D41; color: white; border: none; border-radius: 12px;"
        "  padding: 0px 26px 0px 14px; font-size: 12px; }"
        "QComboBox:focus { border: 1px solid #EFAA18; }"
        "QComboBox::drop-down { border: none; width: 22px; }"
        "QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"
        "QComboBox QAbstractItemView { background: #2A2D41; color: white; border: 1px solid #45485A;"
        "  outline: none; padding: 2px; }"
        "QComboBox QAbstractItemView::item { min-height: 24px; padding: 0px 10px; }"
        "QComboBox QAbstractItemView::item:selected { background: #EFAA18; color: black; }"
        "QComboBox QAbstractItemView::item:disabled { color: #6F7386; }"));
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!isEntryEnabled(index))
            return;
        if (auto onChosen = _onChosen)
            onChosen(index);
    });
}

void SelectorBox::setEntries(const QStringList& texts)
{
    const QSignalBlocker blocker(this);
    _model->clear();
    for (const QString& text : texts)
        _model->appendRow(new QStandardItem(text));
}

void SelectorBox::setEntryEnabled(int index, bool enabled)
{
    QStandardItem* item = _model->item(index);
    if (!item)
        return;
    const Qt::ItemFlags pickable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    item->setFlags(enabled ? (item->flags() | pickable) : (item->flags() & ~pickable));
}

bool SelectorBox::isEntryEnabled(int index) const
{
    const QStandardItem* item = _model->item(index);
    return item && item->flags().testFlag(Qt::ItemIsEnabled);
}

void SelectorBox::setShownValue(int index)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

bool SelectorBox::choose(int index)
{
    if (index < 0 || index >= count() || !isEntryEnabled(index))
        return false;
    emit activated(index);
    return true;
}

void SelectorBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const QRectF arrow(width() - 24, (height() - 20) / 2.0, 20, 20);
    MaterialIcons::draw(painter, arrow, MaterialIcons::kArrowDropDown, QColor(Qt::white));
}

void SelectorBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

} // namespace korvell
