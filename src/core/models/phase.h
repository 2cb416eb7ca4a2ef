#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output phases.
class Phase : public StateNotifier<Phase> {
    friend class StateNotifier<Phase>;

private:
    Phase() = default;
};

} // namespace korvell
