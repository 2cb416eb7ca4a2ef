#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output delays.
class Delay : public StateNotifier<Delay> {
    friend class StateNotifier<Delay>;

private:
    Delay() = default;
};

} // namespace korvell
