/*
 * Builds a modal panel whose switch and two sliders write straight to the FrequencyMix model and
 * take their displayed state back from it. User changes go out through the model's static setters.
 * The listener registered at the end of the constructor calls _redraw(), which copies the model
 * into the three widgets, and dispose() gives that listener up.
 */
#include "ui/pages/input_output/frequency_mix_dialog.h"

#include "core/models/frequency_mix.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/rich_slider.h"
#include "ui/widgets/rounded_check_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {
QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    return label;
}
} // namespace

FrequencyMixDialog::FrequencyMixDialog(QWidget* host) : ModalOverlay(host, {332, 420}, bilingual("MIXING", "混频"))
{
    setDismissible(true);
    titleLabel()->setAlignment(Qt::AlignCenter);
    QVBoxLayout* layout = contentLayout();
    _switch = new RoundedCheckButton(60, panel());
    _switch->setOnChanged([](bool on) { FrequencyMix::turn(on); });
    _switch->setAccessibleName(bilingual("Front/rear frequency mixing", "前后频率混合"));
    layout->addWidget(_switch, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(makeLabel(QStringLiteral("FL/FR"), panel()));
    _front = new RichSlider(panel());
    _front->setOnChanged([](double value) { FrequencyMix::setFront(value); });
    layout->addWidget(_front);
    layout->addWidget(makeLabel(QStringLiteral("RL/RR"), panel()));
    _rear = new RichSlider(panel());
    _rear->setOnChanged([](double value) { FrequencyMix::setRear(value); });
    _front->minusButton()->setAccessibleName(bilingual("Front mix FL/FR, step down", "前混频 FL/FR，减小"));
    _front->plusButton()->setAccessibleName(bilingual("Front mix FL/FR, step up", "前混频 FL/FR，增大"));
    _rear->minusButton()->setAccessibleName(bilingual("Rear mix RL/RR, step down", "后混频 RL/RR，减小"));
    _rear->plusButton()->setAccessibleName(bilingual("Rear mix RL/RR, step up", "后混频 RL/RR，增大"));
    layout->addWidget(_rear);
    layout->addStretch(1);
    // Registered after the switch and both sliders exist, since _redraw() dereferences all three.
    // The direct call that follows shows the model's current state without waiting for a first
    // notification.
    _listener = FrequencyMix::instance().addListener([this] { _redraw(); });
    _redraw();
}

// The listener captures this, so the subscription has to end before the dialog's widgets go away;
// otherwise a later model change would call _redraw() on them.
void FrequencyMixDialog::dispose() { _listener.reset(); }

void FrequencyMixDialog::_redraw()
{
    const FrequencyMix& mix = FrequencyMix::instance();
    _switch->setChecked(mix.isOn());
    _front->setValue(mix.front());
    _rear->setValue(mix.rear());
}

} // namespace korvell
