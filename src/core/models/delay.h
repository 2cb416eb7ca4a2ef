#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output delays of the working mode.
class Delay : public StateNotifier<Delay> {
    friend class StateNotifier<Delay>;

public:
    // delays[output] / 100: units of 2 ms (the delay page shows twice this as
    // milliseconds). 0 for an output that does not exist.
    double get(int output) const;

private:
    Delay() = default;
};

} // namespace korvell
