#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: the active sound mode.
class Effect : public StateNotifier<Effect> {
    friend class StateNotifier<Effect>;

private:
    Effect() = default;
};

} // namespace korvell
