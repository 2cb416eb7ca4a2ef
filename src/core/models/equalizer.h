#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: eQ bands.
class Equalizer : public StateNotifier<Equalizer> {
    friend class StateNotifier<Equalizer>;

private:
    Equalizer() = default;
};

} // namespace korvell
