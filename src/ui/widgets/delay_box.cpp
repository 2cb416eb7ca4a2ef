#include "ui/widgets/delay_box.h"

#include "ui/widgets/entry_field.h"

#include <QLabel>
#include <QLayout>

namespace korvell {

DelayBox::DelayBox(QWidget* parent) : NumericEntryBox({0.0, 20.0, kStepMs, 2}, parent)
{
    field()->setInputFilter([](const QString& text, int& cursor) -> std::optional<QString> {
        std::optional<QString> kept = keepDigits(text, cursor, true);
        if (kept->isEmpty())
            return kept;
        const std::optional<double> number = parseDecimal(*kept);
        if (kept->size() > 4 || !number || *number < 0.0 || *number > 20.0)
            return std::nullopt;
        return kept;
    });
    field()->setMinimumHeight(26);
    buildField(UnitPlacement::Inside, QStringLiteral("ms"), true, 14);

    _distance = new QLabel(this);
    _distance->setObjectName(QStringLiteral("distance"));
    _distance->setAlignment(Qt::AlignCenter);
    _distance->setFocusPolicy(Qt::NoFocus);
    QFont font = _distance->font();
    font.setPixelSize(12);
    _distance->setFont(font);
    QPalette colours = _distance->palette();
    colours.setColor(QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    _distance->setPalette(colours);
    layout()->addWidget(_distance);
    valueShown();
}

QString DelayBox::distanceText() const { return _distance ? _distance->text() : QString(); }

void DelayBox::valueShown()
{
    if (_distance)
        _distance->setText(QString::number(value() * kCentimetresPerMs, 'f', 2) + QStringLiteral(" cm"));
}

void DelayBox::commit()
{
    const std::optional<double> typed = readText();
    if (!typed) {
        showValue();
        return;
    }
    report(roundToStep(clampValue(*typed), kStepMs));
}

void DelayBox::submit() { focusNextBox(); }

void DelayBox::step(int direction, StepOrigin)
{
    if (auto onStep = _onStep)
        onStep(direction * kStepMs);
}

} // namespace korvell
