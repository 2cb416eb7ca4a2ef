/*
 * Keeps two fields on one value: the milliseconds of the base class and a distance derived from
 * them. A newly shown value refreshes the distance, and a committed distance is converted back,
 * aligned and reported. Steps go to the owner as a signed change and do not touch the value here.
 */
#include "ui/widgets/delay_box.h"

#include "ui/widgets/entry_field.h"
#include "ui/widgets/icon_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>

namespace korvell {

DelayBox::DelayBox(QWidget* parent) : NumericEntryBox({0.0, 20.0, kStepMs, 2}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, true); });
    field()->setMinimumHeight(26);
    buildField(UnitPlacement::Inside, QStringLiteral("ms"), true, 14);

    _distance = new EntryField(this);
    _distance->setObjectName(QStringLiteral("distance"));
    _distance->setInputFilter([](const QString& text, int& cursor) { return acceptDigits(text, cursor, true); });
    _distance->setSuffix(QStringLiteral("cm"));
    _distance->setPlaceholderText(QStringLiteral("0"));
    _distance->setPixelSize(12);
    _distance->setMinimumHeight(20);
    // Lighter than the milliseconds: the distance follows from them.
    QPalette colours = _distance->palette();
    colours.setColor(QPalette::Text, QColor(0xC8, 0xC8, 0xC8));
    _distance->setPalette(colours);
    adoptField(_distance);
    // Under the milliseconds field, between the step buttons.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(minusButton()->sizeHint().width() + 2, 2, plusButton()->sizeHint().width() + 2, 0);
    row->addWidget(_distance);
    // The cast is unchecked, so the layout made by the base class has to be a QBoxLayout.
    static_cast<QBoxLayout*>(layout())->addLayout(row);
    _showDistance();
}

QString DelayBox::distanceText() const { return _distance ? _distance->text() : QString(); }

QString DelayBox::rangeTextOf(const EntryField* field) const
{
    if (field != _distance)
        return rangeText();
    // The upper bound is 20 ms times 34, which is 680 cm.
    return formatBound(range().min * kCentimetresPerMs) + QStringLiteral(" … ")
           + formatBound(range().max * kCentimetresPerMs) + QStringLiteral(" cm");
}

void DelayBox::valueShown()
{
    // The base constructor and buildField run before the distance field exists, so a call from
    // there would find it null.
    if (_distance)
        _showDistance();
}

void DelayBox::_showDistance() { showText(_distance, QString::number(value() * kCentimetresPerMs, 'f', 2)); }

void DelayBox::_commitDistance()
{
    const std::optional<double> typed = read(_distance->text());
    // Text that cannot be read as a number is replaced by the distance of the current value.
    if (!typed) {
        _showDistance();
        return;
    }
    const double ms = *typed / kCentimetresPerMs;
    // Checked before aligning, on the typed amount: 700 cm is about 20.59 ms and brings up the
    // hint.
    if (!inRange(ms))
        showRangeHint(_distance, rangeTextOf(_distance));
    // The shown distance left as it was changes nothing.
    const bool untouched = truncScaled(*typed, 100) == truncScaled(value() * kCentimetresPerMs, 100);
    // For example 35 cm is about 1.029 ms, which aligns to 1.02 ms and is then shown as 34.68 cm.
    const double aligned = alignValue(ms);
    if (untouched || sameAsValue(aligned)) {
        _showDistance();
        return;
    }
    showText(_distance, QString::number(aligned * kCentimetresPerMs, 'f', 2));
    report(aligned);
}

bool DelayBox::filterOtherField(EntryField* field, QEvent* event)
{
    if (field != _distance)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Moving the focus on commits through the FocusOut case, so a direct commit is needed only
        // when focusNextEntry returns false.
        return _distance->isEnabled() && handleKey(static_cast<QKeyEvent*>(event), _distance, [this] {
                   if (!focusNextEntry(_distance))
                       _commitDistance();
               });
    case QEvent::Wheel:
        handleWheel(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::FocusIn:
        _distance->selectAll();
        return false;
    case QEvent::FocusOut:
        // A popup takes the focus only for a while, so the typed text is left uncommitted.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && _distance->isEnabled())
            _commitDistance();
        return false;
    default:
        return false;
    }
}

void DelayBox::step(int steps, StepOrigin)
{
    // Three steps down report -0.06.
    if (auto onStep = _onStep)
        onStep(steps * kStepMs);
}

} // namespace korvell
