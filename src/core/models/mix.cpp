/*
 * Reads and edits the input-to-output routing of the working mode. routeTable turns a route kind
 * into views of that kind's matrix and inputs, so a write through them lands in
 * DataCenter::activeMode itself. The editors check their indexes, open an EditScope with the
 * fields they may change, and only then write. Phase and slot edits send before they notify, while
 * a percentage edit notifies first and leaves the sending to a timer.
 */
#include "core/models/mix.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/mix_mask_message.h"
#include "core/protocol/v1/mix_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

#include <algorithm>

namespace korvell {

namespace {
constexpr int kOutputMask = 1;
constexpr int kMaxPercentage = 100;

// The store lists of one route kind in the working mode.
struct RouteTable {
    std::span<Mix::RouteRow> matrix;
    std::span<InputModel> inputs;
    // Index into DataCenter::masks of the word in which bit n stands for input n of this kind.
    int maskIndex;
};

RouteTable routeTable(int kind)
{
    ModeModel& mode = DataCenter::activeMode;
    switch (Mix::routeKind(kind)) {
    case Mix::kLowLevel:
        return {mode.lowRoute, mode.lowInputs, 2};
    case Mix::kDigital:
        return {mode.digitRoute, mode.digitInputs, 3};
    case Mix::kMixSlots:
        return {mode.mixRoute, mode.mixInputs, 4};
    default:
        return {mode.highRoute, mode.highInputs, 0};
    }
}

bool inputInRange(const RouteTable& table, int input)
{
    return indexInRange(input, static_cast<int>(table.inputs.size()), "route input");
}

// The route cell with its input's phase, as stored when the frame is built.
MixMessage routeMessage(int kind, int input, int output)
{
    // The indexes are not checked here, so callers must pass an input and output already known to
    // be in range.
    const RouteTable table = routeTable(kind);
    return MixMessage(kind, input, output, table.matrix[input][output], table.inputs[input].phase);
}

MixMaskMessage mixMaskMessage() { return MixMaskMessage(DataCenter::activeMode.mixSources); }

// With a mask of 5 (binary 101), bits 0 and 2 count as present and bit 1 does not.
bool maskHas(int maskIndex, int bit) { return ((DataCenter::masks[maskIndex] >> bit) & 1) != 0; }
} // namespace

int Mix::routeKind(int kind) { return kind >= kHighLevel && kind <= kMixSlots ? kind : kHighLevel; }

std::span<const InputModel> Mix::inputs(int kind) const { return routeTable(kind).inputs; }

std::span<const Mix::RouteRow> Mix::values(int kind) const { return routeTable(kind).matrix; }

bool Mix::phase(int kind, int input) const
{
    const RouteTable table = routeTable(kind);
    return inputInRange(table, input) && table.inputs[input].phase == 1;
}

int Mix::percentage(int kind, int input, int output) const
{
    const RouteTable table = routeTable(kind);
    if (!inputInRange(table, input) || !indexInRange(output, kOutputCount, "route output"))
        return 0;
    return table.matrix[input][output];
}

int Mix::shareSum(int kind, int output) const
{
    int sum = 0;
    const int rows = static_cast<int>(values(kind).size());
    // Shares of 60 and 50 on the same output give 110; the sum is not capped. For an output out of
    // range each row adds 0.
    for (int input = 0; input < rows; ++input)
        sum += percentage(kind, input, output);
    return sum;
}

bool Mix::isInputDisabled(int kind, int input) const
{
    const RouteTable table = routeTable(kind);
    if (!inputInRange(table, input))
        return true;
    // Either source can disable the input: its own record or a cleared bit in the kind's mask.
    return table.inputs[input].disabled == 1 || !maskHas(table.maskIndex, input);
}

bool Mix::isOutputDisabled(int output) const
{
    return !indexInRange(output, kOutputCount, "route output") || !maskHas(kOutputMask, output);
}

int Mix::indexOfMix(int source) const
{
    const auto& sources = DataCenter::activeMode.mixSources;
    // The first match wins. Asking for kMixSlotFree finds the first free slot, if there is one.
    const auto found = std::find(sources.begin(), sources.end(), source);
    return found == sources.end() ? -1 : static_cast<int>(found - sources.begin());
}

int Mix::inputOfMix(int slot) const
{
    if (!indexInRange(slot, kMixSlotCount, "mix slot"))
        return kMixSlotFree;
    return DataCenter::activeMode.mixSources[slot];
}

void Mix::setPhase(int kind, int input, bool inverted)
{
    // Settled before the field id and the message are built, so a stray kind 7 is recorded and
    // sent as kind 0, the list that is really changed.
    kind = routeKind(kind);
    const RouteTable table = routeTable(kind);
    if (!inputInRange(table, input))
        return;
    const EditScope scope({ParameterId{Parameter::InputPhase, -1, input, kind}}, false);
    table.inputs[input].phase = inverted ? 1 : 0;
    // The message describes a whole cell, so the stored share of output 0 travels with the phase.
    MessageCenter::sendMessage(routeMessage(kind, input, 0));
    notify();
}

void Mix::setPercentage(int kind, int input, int output, int percent)
{
    kind = routeKind(kind);
    const RouteTable table = routeTable(kind);
    // The upper bound is exclusive, hence the + 1: 100 is accepted and 101 is refused.
    if (!inputInRange(table, input) || !indexInRange(output, kOutputCount, "route output")
        || !indexInRange(percent, kMaxPercentage + 1, "route percentage"))
        return;
    const EditScope scope({ParameterId{Parameter::RoutePercent, output, input, kind}}, true);
    table.matrix[input][output] = percent;
    notify();
    // Each cell has its own key, so moving one does not hold back another. The callback captures
    // only the indexes and reads the share when it fires: 10, 20 and 30 set within one period send
    // just 30.
    _timers.trigger({kind, input, output},
                    [kind, input, output] { MessageCenter::sendMessage(routeMessage(kind, input, output)); });
}

void Mix::setMix(int slot, int source)
{
    // The search covers the slot itself too, so assigning the source it already holds does nothing
    // and leaves no edit.
    if (!indexInRange(slot, kMixSlotCount, "mix slot") || instance().indexOfMix(source) >= 0)
        return;
    const EditScope scope({ParameterId{Parameter::MixSource, -1, slot}}, false);
    DataCenter::activeMode.mixSources[slot] = source;
    MessageCenter::sendMessage(mixMaskMessage());
    notify();
}

void Mix::restoreMixSource(int slot, int source)
{
    if (!indexInRange(slot, kMixSlotCount, "mix slot"))
        return;
    // There is no duplicate check here. Putting kMixSlotFree back while another slot is free would
    // be refused by setMix, because indexOfMix finds that other slot.
    const EditScope scope({ParameterId{Parameter::MixSource, -1, slot}}, false);
    DataCenter::activeMode.mixSources[slot] = source;
    MessageCenter::sendMessage(mixMaskMessage());
    notify();
}

void Mix::removeMix(int slot)
{
    if (!indexInRange(slot, kMixSlotCount, "mix slot"))
        return;
    // The scope names the slot and its share on every output, since all of them may change in this
    // one edit.
    std::vector<ParameterId> fields{ParameterId{Parameter::MixSource, -1, slot}};
    for (int output = 0; output < kOutputCount; ++output)
        fields.push_back(ParameterId{Parameter::RoutePercent, output, slot, kMixSlots});
    const EditScope scope(std::move(fields), false);
    DataCenter::activeMode.mixSources[slot] = kMixSlotFree;
    RouteRow& row = DataCenter::activeMode.mixRoute[slot];
    for (int output = 0; output < kOutputCount; ++output) {
        // The old share is kept to decide whether to send, and the cell is cleared before the
        // message is built because routeMessage reads the store.
        const int was = row[output];
        row[output] = 0;
        if (was > 0)
            MessageCenter::sendMessage(routeMessage(kMixSlots, slot, output));
    }
    MessageCenter::sendMessage(mixMaskMessage());
    notify();
}

} // namespace korvell
