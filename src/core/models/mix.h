#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/store/input_model.h"
#include "core/store/limits.h"
#include "core/util/state_notifier.h"

#include <array>
#include <span>

namespace korvell {

// State notifier: routing of the high-level, low-level and digital inputs and
// of the six mixing slots onto the outputs, in the working mode. A route kind
// other than 0 … 3 is treated as kind 0; a stray input, output or slot is
// refused with a console line.
class Mix : public StateNotifier<Mix> {
    friend class StateNotifier<Mix>;

public:
    static constexpr int kHighLevel = 0;
    static constexpr int kLowLevel = 1;
    static constexpr int kDigital = 2;
    static constexpr int kMixSlots = 3;

    using RouteRow = std::array<int, kOutputCount>;

    // The input records and the percentage matrix ([input][output]) of a kind.
    std::span<const InputModel> inputs(int kind) const;
    std::span<const RouteRow> values(int kind) const;
    bool phase(int kind, int input) const;
    int percentage(int kind, int input, int output) const;
    // The shares of the kind's inputs routed to output, added up. Above 100 the
    // summed inputs can peak louder than one input at full level and clip.
    int shareSum(int kind, int output) const;
    // True when the input reported itself unavailable or the kind's input mask
    // lacks it (and for an input the kind does not have).
    bool isInputDisabled(int kind, int input) const;
    // True when the output mask lacks the output (or the output does not exist).
    bool isOutputDisabled(int output) const;
    // Slot holding source, or -1.
    int indexOfMix(int source) const;
    // Source assigned to slot (kMixSlotFree when free).
    int inputOfMix(int slot) const;

    // kind when it is 0 … 3, else 0.
    static int routeKind(int kind);

    // Stores the input's phase, sends it at once (with output 0) and notifies.
    static void setPhase(int kind, int input, bool inverted);
    // Stores percent (0 … 100; others are refused with a console line),
    // notifies, then sends the cell through its own 100 ms timer.
    static void setPercentage(int kind, int input, int output, int percent);
    // Assigns source to slot unless some slot already holds it; sends the
    // slot list at once and notifies.
    static void setMix(int slot, int source);
    // Frees slot: every output it reached drops to 0 (one command per output
    // that was above 0), then the slot list is sent; notifies.
    static void removeMix(int slot);
    // Puts source (a source or kMixSlotFree) back into slot as it was, even
    // where setMix would refuse it, and sends the slot list (undo and redo).
    static void restoreMixSource(int slot, int source);

private:
    Mix() = default;

    static inline KeyedDebouncer _timers;
};

} // namespace korvell
