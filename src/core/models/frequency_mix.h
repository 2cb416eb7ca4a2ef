#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: front/rear frequency mixing (devices of protocol version 1).
class FrequencyMix : public StateNotifier<FrequencyMix> {
    friend class StateNotifier<FrequencyMix>;

public:
    bool isOn() const;
    double front() const;
    double rear() const;

private:
    FrequencyMix() = default;
};

} // namespace korvell
