/*
 * Builds a fixed-size card from a name line, a phase toggle and an optional cross, and passes
 * names and state on to them. The constructor decides which name widget exists and whether there
 * is a cross; later calls choose by the null pointers. The active flag has no field here: it is
 * kept as the card's draggable flag.
 */
#include "ui/pages/input_output/routing/input_card.h"

#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/routing/fitted_label.h"
#include "ui/pages/input_output/routing/phase_toggle.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/widgets/editable_label.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvell {

InputCard::InputCard(Name name, bool closable, QWidget* parent) : DragCard(parent)
{
    setFixedSize(kWidth, kHeight);
    setColors(Qt::transparent, route_colors::card());
    setRadius(10);
    auto* layout = new QVBoxLayout(this);
    // The height adds up: 50 less 3 + 3 of margins, the 20-high name and 4 of spacing leaves 20
    // for the toggle.
    layout->setContentsMargins(2, 3, 2, 3);
    layout->setSpacing(4);
    // A closable card's name stays clear of the cross: a long one ends in "…" before it.
    auto* nameRow = new QHBoxLayout();
    // The layout's right margin already gives 2 of the cross's width, hence the - 2.
    nameRow->setContentsMargins(0, 0, closable ? route_colors::kCloseCrossSize - 2 : 0, 0);
    layout->addLayout(nameRow);
    if (name == Name::Editable) {
        _editable = new EditableLabel(QString(), this);
        _editable->setFontSize(13);
        _editable->setColor(Qt::white);
        _editable->setFixedHeight(20);
        nameRow->addWidget(_editable);
    } else {
        _fixed = new FittedLabel(QString(), this);
        _fixed->setPixelSize(14);
        _fixed->setColor(Qt::white);
        _fixed->setFixedHeight(20);
        nameRow->addWidget(_fixed);
    }
    _toggle = new PhaseToggle(this);
    layout->addWidget(_toggle, 0, Qt::AlignHCenter);
    if (closable) {
        _cross = route_colors::makeCloseCross(this);
        // The cross is outside the layout, so it is placed by hand; once is enough, as the card's
        // size is fixed.
        _cross->move(kWidth - _cross->width(), 0);
        _cross->raise();
    }
}

void InputCard::setName(const QString& name)
{
    _toggle->setAccessibleName(bilingual("Phase inverted, %1", "反相，%1").arg(name));
    if (_cross)
        _cross->setAccessibleName(bilingual("Take %1 out of the mix", "将 %1 移出混频").arg(name));
    if (_editable)
        _editable->setText(name);
    else
        _fixed->setText(name);
}

QString InputCard::name() const { return _editable ? _editable->text() : _fixed->text(); }

void InputCard::setState(bool inverted, bool active)
{
    _toggle->setState(inverted, active);
    // Turning dragging off also forgets a press already held, so that press cannot become a drag.
    setDraggable(active);
}

} // namespace korvell
