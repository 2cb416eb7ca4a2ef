#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: output delays of the working mode.
class Delay : public StateNotifier<Delay> {
    friend class StateNotifier<Delay>;

public:
    // delays[output] / 100: units of 2 ms (the delay page shows twice this as
    // milliseconds). 0 for an output that does not exist.
    double get(int output) const;

    // x on the scale of get(), stored x100 rounded halves away from zero into
    // every listed output; each output's delay is sent through its own 100 ms
    // timer; notifies once after all outputs.
    static void set(const std::vector<int>& outputs, double x);

private:
    Delay() = default;

    static inline KeyedDebouncer _delayTimers;
};

} // namespace korvell
