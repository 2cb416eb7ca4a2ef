/*
 * A popup that edits the FrequencyMix model with a switch and two sliders. The controls write
 * straight to the model and keep no values here. The model's listener calls _redraw, which copies
 * its state back, so changes made elsewhere show up as well.
 */
#include "ui/pages/frequency_mix_dialog.h"

#include "core/models/frequency_mix.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/rich_slider.h"
#include "ui/widgets/rounded_check_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {
QLabel* makeLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(pixelSize));
    return label;
}
} // namespace

FrequencyMixDialog::FrequencyMixDialog(QWidget* parent) : QDialog(parent, Qt::Popup)
{
    // The margins of 16 on either side leave 300 of the 332 for the controls.
    setFixedSize(332, 420);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QDialog { background: #424242; border-radius: 4px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(makeLabel(bilingual("MIXING", "混频"), 18, this));
    _switch = new RoundedCheckButton(60, this);
    // The handlers capture nothing: they pass the new value to the model and leave the display to
    // _redraw.
    _switch->setOnChanged([](bool on) { FrequencyMix::turn(on); });
    layout->addWidget(_switch, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("FL/FR"), 14, this));
    _front = new RichSlider(this);
    _front->setOnChanged([](double value) { FrequencyMix::setFront(value); });
    layout->addWidget(_front);
    layout->addWidget(makeLabel(QStringLiteral("RL/RR"), 14, this));
    _rear = new RichSlider(this);
    _rear->setOnChanged([](double value) { FrequencyMix::setRear(value); });
    layout->addWidget(_rear);
    layout->addStretch(1);
    _listener = FrequencyMix::instance().addListener([this] { _redraw(); });
    // The listener reports later changes only, so the controls need this first fill to open with
    // the model's current values.
    _redraw();
}

void FrequencyMixDialog::_redraw()
{
    const FrequencyMix& mix = FrequencyMix::instance();
    _switch->setChecked(mix.isOn());
    _front->setValue(mix.front());
    _rear->setValue(mix.rear());
}

} // namespace korvell
