#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output phases of the working mode.
class Phase : public StateNotifier<Phase> {
    friend class StateNotifier<Phase>;

public:
    // True when the output is inverted; false for an output that does not exist.
    bool get(int output) const;

private:
    Phase() = default;
};

} // namespace korvell
