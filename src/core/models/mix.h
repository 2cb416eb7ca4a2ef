#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: input routing and mixing.
class Mix : public StateNotifier<Mix> {
    friend class StateNotifier<Mix>;

private:
    Mix() = default;
};

} // namespace korvell
