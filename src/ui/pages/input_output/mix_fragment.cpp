/*
 * Handles two kinds of drag whose payloads are both plain integers: an input index from the lower
 * row and a slot index from an occupied slot. Two flags tell them apart, _draggingInput for input
 * cards and the base class's drag flag for slot cards; the slot zones act on the first, the output
 * zones on the second. Drops and buttons write to Mix or FrequencyMix. redrawSources() then
 * refreshes the switch, the slots and the input cards from the models, called by the base class's
 * listeners or by the one added here.
 */
#include "ui/pages/input_output/mix_fragment.h"

#include "core/models/device.h"
#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/session/parameter_view.h"
#include "core/store/limits.h"
#include "core/util/console.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/input_card.h"
#include "ui/pages/input_output/routing/mix_slot_entry.h"
#include "ui/pages/input_output/routing/phase_toggle.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <string>

namespace korvell {

namespace {
QString inputName(int input)
{
    // An index outside the high-level inputs gives an empty name and does not reach Device.
    if (input < 0 || input >= kHighInputCount)
        return {};
    return QString::fromStdString(Device::instance().inputName(input));
}

QHBoxLayout* evenRow()
{
    // The row opens with a stretch and the callers add another after each widget, so the gaps come
    // out even: three cards would get four equal gaps, the outer two included.
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    row->addStretch(1);
    return row;
}
} // namespace

MixFragment::MixFragment(QWidget* parent)
    : RouteFragment({Mix::kMixSlots, kOutputColumns, false, false}, parent)
{
    _frequencyMixListener = FrequencyMix::instance().addListener([this] { redraw(); });
    build();
}

MixSlotEntry* MixFragment::slotEntry(int slot) const
{
    return slot >= 0 && slot < static_cast<int>(_slots.size()) ? _slots[slot] : nullptr;
}

InputCard* MixFragment::inputCard(int input) const
{
    return input >= 0 && input < static_cast<int>(_inputs.size()) ? _inputs[input] : nullptr;
}

QWidget* MixFragment::makeHeaderMiddle()
{
    // Made without a parent, since _makeHeaderColumn() places it in the header. build() gets here
    // before its first redraw, and it must, because redrawSources() dereferences _switch and
    // supplies its text.
    _switch = new CheckButton(QString());
    _switch->setRadii(30, 30);
    _switch->setMinimumWidth(50);
    _switch->setFocusPolicy(Qt::NoFocus);
    _switch->setOnChanged([](bool on) { FrequencyMix::newTurn(on); });
    return _switch;
}

void MixFragment::buildSources(QVBoxLayout* layout)
{
    QHBoxLayout* slotRow = evenRow();
    for (int slot = 0; slot < kMixSlotCount; ++slot) {
        auto* entry = new MixSlotEntry(slot, this);
        DropZone* zone = entry->freeZone();
        // Accepts both kinds of card, as the payload alone cannot tell an input index from a slot
        // index. onAccept decides by the drag flag instead.
        zone->willAccept = [](int) { return true; };
        zone->onAccept = [this, slot](int payload) {
            consoleLine("MIX onAccept: " + std::to_string(payload));
            // Only a high-level input fills a slot; a slot card dropped here changes nothing.
            if (_draggingInput)
                Mix::setMix(slot, payload);
        };
        InputCard* card = entry->slotCard();
        card->setPayload(slot);
        // A slot card sets the base class's flag, which outlines the enabled outputs and lets
        // dropOnOutput() route the card.
        card->onDragStarted = [this] { setDragging(true); };
        card->onDragEnded = [this] { setDragging(false); };
        card->phaseToggle()->onToggled = [slot](bool inverted) { Mix::setPhase(Mix::kMixSlots, slot, inverted); };
        // Freeing a slot is always allowed, also while routing cannot be edited.
        card->closeCross()->setOnPressed([slot] { Mix::removeMix(slot); });
        _slots.push_back(entry);
        slotRow->addWidget(entry);
        slotRow->addStretch(1);
    }
    layout->addLayout(slotRow);
    layout->addWidget(makeDivider(this));

    QHBoxLayout* inputs = evenRow();
    for (int input = 0; input < kHighInputCount; ++input) {
        auto* card = new InputCard(InputCard::Name::Fixed, false, this);
        card->setPayload(input);
        // An input card sets its own flag and not the base class's, so the output zones stay
        // without an outline and the slot zones light up instead.
        card->onDragStarted = [this] { _setDraggingInput(true); };
        card->onDragEnded = [this] { _setDraggingInput(false); };
        _inputs.push_back(card);
        inputs->addWidget(card);
        inputs->addStretch(1);
    }
    layout->addLayout(inputs);
}

void MixFragment::redrawSources()
{
    const Mix& mix = Mix::instance();
    // The switch shows the state held by FrequencyMix, not the last click, so a change made
    // elsewhere appears here too.
    const bool on = FrequencyMix::instance().isOn();
    _switch->setText(on ? bilingual("ON", "开") : bilingual("OFF", "关"));
    _switch->setToolTip(on ? bilingual("Frequency mixing is on: click to switch it off", "频率混合已开启：点击关闭")
                           : bilingual("Frequency mixing is off: click to switch it on", "频率混合已关闭：点击开启"));
    _switch->setAccessibleName(bilingual("Frequency mixing", "频率混合"));
    _switch->setChecked(on);

    for (MixSlotEntry* entry : _slots) {
        // The entry gives its own slot number, and the model says which input sits in it. With
        // input 5 in slot 2, the card shows the name of input 5 but the phase of slot 2.
        const int slot = entry->slot();
        const int input = mix.inputOfMix(slot);
        if (input == kMixSlotFree) {
            entry->showFree();
            continue;
        }
        InputCard* card = entry->slotCard();
        card->setName(inputName(input));
        // A slot may hold an input that is also listed below: the slot names its controls.
        card->phaseToggle()->setAccessibleName(
            bilingual("Phase inverted, mix slot %1 (%2)", "反相，混频槽 %1（%2）").arg(slot + 1).arg(inputName(input)));
        card->closeCross()->setAccessibleName(
            bilingual("Free mix slot %1 (%2)", "清空混频槽 %1（%2）").arg(slot + 1).arg(inputName(input)));
        card->setPayload(mix.indexOfMix(input));
        card->setState(mix.phase(Mix::kMixSlots, slot), ParameterView::routingEnabled());
        entry->showOccupied();
    }
    _redrawSlotOutlines();

    for (int input = 0; input < static_cast<int>(_inputs.size()); ++input) {
        InputCard* card = _inputs[input];
        card->setName(inputName(input));
        // The phase shown here is fixed: the slot, not the material, carries a phase.
        card->setState(false, ParameterView::routingEnabled() && !mix.isInputDisabled(Mix::kHighLevel, input));
    }
}

QString MixFragment::routedName(int key) const
{
    // A route left behind by a free slot has no input to name.
    const int input = Mix::instance().inputOfMix(key);
    return input == kMixSlotFree ? QStringLiteral("--") : inputName(input);
}

// The payload is the slot's row in the mix table. The flag has to be still set when the drop
// arrives, so a card must report the end of its drag after the zone has taken it. The highlight is
// cleared in either case, because hovering had switched it on for an input card as well.
void MixFragment::dropOnOutput(int output, int payload)
{
    // Only a slot card routes; a high-level input card dropped on an output changes nothing.
    if (isDragging())
        Mix::setPercentage(Mix::kMixSlots, payload, output, 100);
    setDropHighlight(false);
}

void MixFragment::_setDraggingInput(bool dragging)
{
    // The flag is stored before the redraw, which picks the outline colour from it.
    _draggingInput = dragging;
    _redrawSlotOutlines();
}

void MixFragment::_redrawSlotOutlines()
{
    // All slot zones get the same colour, whether the slot is free or occupied.
    for (MixSlotEntry* entry : _slots)
        entry->freeZone()->setOutlineColor(_draggingInput ? route_colors::outlineHot() : route_colors::outlineIdle());
}

} // namespace korvell
