#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: front/rear frequency mixing.
class FrequencyMix : public StateNotifier<FrequencyMix> {
    friend class StateNotifier<FrequencyMix>;

private:
    FrequencyMix() = default;
};

} // namespace korvell
