#include "ui/pages/input_output/routing/routed_card.h"

#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/routing/fitted_label.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/percent_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvell {

namespace {
constexpr int kFieldWidth = 30;
} // namespace

RoutedCard::RoutedCard(QWidget* parent) : DragCard(parent)
{
    setFixedSize(kWidth, kHeight);
    setRadius(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 4);
    layout->setSpacing(4);
    _name = new FittedLabel(QString(), this);
    _name->setPixelSize(14);
    _name->setColor(Qt::black);
    // The name stays clear of the cross: a long one ends in "…" before it.
    auto* nameRow = new QHBoxLayout();
    nameRow->setContentsMargins(2, 0, route_colors::kCloseCrossSize, 0);
    nameRow->addWidget(_name);
    layout->addLayout(nameRow);
    _percent = new PercentBox(this);
    // Three digits need less than the box's usual field; so the box fits the card beside its buttons.
    _percent->field()->setFixedWidth(kFieldWidth);
    // Tab does not walk through the routing panels; a click still edits the share.
    _percent->field()->setFocusPolicy(Qt::ClickFocus);
    for (auto* row : _percent->findChildren<QHBoxLayout*>())
        row->setSpacing(1);
    layout->addWidget(_percent, 0, Qt::AlignHCenter);
    // The box's editor would take routing drags as text drops; the zone behind it handles them.
    for (auto* editor : _percent->findChildren<QLineEdit*>())
        editor->setAcceptDrops(false);
    _percent->setOnChanged([this](int share) {
        if (auto report = onShareChanged)
            report(share);
    });
    // The box's light step buttons are made for the dark page; on the light card they turn dark.
    for (IconButton* step : _percent->findChildren<IconButton*>()) {
        step->setColor(route_colors::onCard());
        const bool less = step->glyph() == MaterialIcons::kRemoveCircleOutline;
        step->setToolTip(less ? bilingual("Lower this input's share (−1 %)", "降低此输入的比例（−1%）")
                              : bilingual("Raise this input's share (+1 %)", "提高此输入的比例（+1%）"));
    }
    _cross = route_colors::makeCloseCross(this);
    _cross->setToolTip(bilingual("Take this input off the output", "从此输出移除该输入"));
    _cross->move(kWidth - _cross->width(), 0);
    _cross->raise();
    _cross->setOnPressed([this] {
        if (auto report = onShareChanged)
            report(0);
    });
}

RoutedCard::~RoutedCard()
{
    // The share box loses a focus it holds while QWidget deletes it, after this
    // body: a card that is gone reports no share.
    _percent->setOnChanged(nullptr);
}

void RoutedCard::showRoute(const QString& name, int percent, bool outputDisabled, bool routingEnabled)
{
    setColors(outputDisabled ? route_colors::disabledCard() : route_colors::card(), Qt::transparent);
    _name->setText(name);
    _percent->setEnabled(routingEnabled);
    // A redraw with the same share keeps what the user is typing into the box.
    if (_percent->intValue() != percent || !_percent->isAncestorOf(QApplication::focusWidget()))
        _percent->setValue(percent);
    _cross->setEnabled(routingEnabled && !outputDisabled);
}

} // namespace korvell
