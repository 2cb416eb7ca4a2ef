/*
 * Creates one card per input and turns what the user does with it into calls on Mix and Device. A
 * card carries its input index as the drag payload, and dropOnOutput() gets that index back when
 * the card lands on an output. Names come from the fixed list or from Device, and redrawSources()
 * fills the cards from the models whenever the base class redraws.
 */
#include "ui/pages/input_output/input_route_fragment.h"

#include "core/models/device.h"
#include "core/models/mix.h"
#include "core/session/parameter_view.h"
#include "ui/home/offline_guard.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/routing/input_card.h"
#include "ui/pages/input_output/routing/phase_toggle.h"
#include "ui/widgets/editable_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvell {

InputRouteFragment::InputRouteFragment(const Design& design, const Inputs& inputs, QWidget* parent)
    : RouteFragment(design, parent), _inputs(inputs)
{
}

InputCard* InputRouteFragment::sourceCard(int input) const
{
    // inputCount() counts the cards made so far, so before buildSources() has run each index gives
    // null.
    return input >= 0 && input < inputCount() ? _cards[input] : nullptr;
}

void InputRouteFragment::buildSources(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    // An empty name list stands for renamable inputs, here as in _inputName(), so one panel cannot
    // mix fixed and editable names.
    const bool renamable = _inputs.fixedNames.isEmpty();
    row->addStretch(1);
    for (int input = 0; input < _inputs.count; ++input) {
        auto* card = new InputCard(renamable ? InputCard::Name::Editable : InputCard::Name::Fixed, false, this);
        card->setPayload(input);
        card->onDragStarted = [this] { _dragMoved(true); };
        card->onDragEnded = [this] { _dragMoved(false); };
        card->phaseToggle()->onToggled = [this, input](bool inverted) { Mix::setPhase(kind(), input, inverted); };
        if (renamable) {
            card->editableName()->editor()->setAccessibleName(
                bilingual("Name of input %1", "输入 %1 的名称").arg(input + 1));
            card->editableName()->setOnSubmitted([this, input](const QString& text) {
                // The name is the DSP's: offline it is refused with the reason.
                if (OfflineGuard::allows(OfflineGuard::Command::Rename))
                    Device::instance().setInputName(input, text.toStdString());
                redraw(); // a refused name comes back as the stored one
            });
        }
        _cards.push_back(card);
        row->addWidget(card);
        row->addStretch(1);
    }
    layout->addLayout(row);
}

void InputRouteFragment::redrawSources()
{
    const Mix& mix = Mix::instance();
    for (int input = 0; input < inputCount(); ++input) {
        InputCard* card = _cards[input];
        card->setName(_inputName(input));
        const bool active = ParameterView::routingEnabled() && !mix.isInputDisabled(kind(), input);
        card->setState(mix.phase(kind(), input), active);
    }
}

QString InputRouteFragment::routedName(int key) const { return _inputName(key); }

QString InputRouteFragment::_inputName(int input) const
{
    // value() gives an empty string for an index past the end of the list instead of failing.
    if (!_inputs.fixedNames.isEmpty())
        return _inputs.fixedNames.value(input);
    return QString::fromStdString(Device::instance().inputName(input));
}

void InputRouteFragment::dropOnOutput(int output, int payload)
{
    // The payload is the input index set in buildSources(). Dropping input 1 on output 3 asks for
    // a share of 100 there, also when that input is already routed to the output with a smaller
    // share.
    Mix::setPercentage(kind(), payload, output, 100);
    setDropHighlight(false);
}

void InputRouteFragment::_dragMoved(bool dragging)
{
    // Zone outlines appear only while the base class's drag flag is set. With
    // dragFlagNeedsRouting, a drag begun while routing is disabled therefore shows none.
    if (!_inputs.dragFlagNeedsRouting || ParameterView::routingEnabled())
        setDragging(dragging);
}

} // namespace korvell
