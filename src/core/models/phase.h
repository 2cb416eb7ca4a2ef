#pragma once

#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: output phases of the working mode.
class Phase : public StateNotifier<Phase> {
    friend class StateNotifier<Phase>;

public:
    // True when the output is inverted; false for an output that does not exist.
    bool get(int output) const;

    // Stores the phase of every listed output and sends each at once; notifies
    // once after all outputs.
    static void set(const std::vector<int>& outputs, bool inverted);

private:
    Phase() = default;
};

} // namespace korvell
