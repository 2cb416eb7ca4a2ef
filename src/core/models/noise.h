#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: noise gates and standby.
class Noise : public StateNotifier<Noise> {
    friend class StateNotifier<Noise>;

private:
    Noise() = default;
};

} // namespace korvell
