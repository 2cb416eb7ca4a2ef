/*
 * Arranges a minus button, a track and a plus button above a number label and turns input on them
 * into value requests that pass through report. A request changes nothing on screen by itself: the
 * new value appears once the owner answers with setValue, which brings the stored value, the track
 * and the label into line together.
 */
#include "ui/widgets/rich_slider.h"

#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/slider_track.h"

#include <QBoxLayout>
#include <QLabel>

#include <cmath>

namespace korvell {

namespace {
constexpr int kButtonSize = 30;
const QColor kButtonColor(0xEE, 0xEE, 0xEE);
} // namespace

RichSlider::RichSlider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _minus = new IconButton(MaterialIcons::kRemoveCircleOutline, kButtonSize, kButtonColor, this);
    _minus->setObjectName(QStringLiteral("minus"));
    _minus->setFixedSize(kButtonSize, kButtonSize);
    // A step that would pass the end is dropped, not shortened: at 0.5 the result would be -0.5,
    // so nothing is reported.
    _minus->setOnPressed([this] {
        if (_value - 1 >= SliderTrack::kMinimum)
            report(_value - 1);
    });
    _plus = new IconButton(MaterialIcons::kAddCircleOutline, kButtonSize, kButtonColor, this);
    _plus->setObjectName(QStringLiteral("plus"));
    _plus->setFixedSize(kButtonSize, kButtonSize);
    _plus->setOnPressed([this] {
        if (_value + 1 <= SliderTrack::kMaximum)
            report(_value + 1);
    });
    _track = new SliderTrack(this);
    _track->setOnChanged([this](double value) { report(value); });

    _valueBox = new QLabel(this);
    _valueBox->setObjectName(QStringLiteral("value"));
    _valueBox->setAlignment(Qt::AlignCenter);
    _valueBox->setFixedSize(50, 22);
    QFont font = _valueBox->font();
    font.setPixelSize(14);
    _valueBox->setFont(font);
    _valueBox->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border-radius: 2px; }"));

    auto* upper = new QHBoxLayout();
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    upper->addWidget(_minus, 0, Qt::AlignBottom);
    upper->addWidget(_track, 1, Qt::AlignBottom);
    upper->addWidget(_plus, 0, Qt::AlignBottom);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addLayout(upper);
    column->addWidget(_valueBox, 0, Qt::AlignHCenter);
    // Fills the label, which would otherwise stay blank until the owner's first call.
    setValue(0.0);
}

void RichSlider::setValue(double value)
{
    _value = value;
    _track->setValue(value);
    // Only the label is rounded. At 41.6 it shows 42, while plus still reports 42.6.
    double shown = std::round(value);
    // Rounding -0.3 gives negative zero, which equals 0.0 but could print as "-0"; the assignment
    // makes it positive.
    if (shown == 0.0)
        shown = 0.0;
    _valueBox->setText(QString::number(shown, 'f', 0));
}

QString RichSlider::valueText() const { return _valueBox->text(); }

void RichSlider::report(double value)
{
    // Calls a copy, so the handler may replace itself through setOnChanged while it runs.
    if (auto onChanged = _onChanged)
        onChanged(value);
}

} // namespace korvell
