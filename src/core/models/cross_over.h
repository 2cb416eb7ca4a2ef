#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: high-pass and low-pass filters.
class CrossOver : public StateNotifier<CrossOver> {
    friend class StateNotifier<CrossOver>;

private:
    CrossOver() = default;
};

} // namespace korvell
