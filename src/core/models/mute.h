#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: mutes and solos of the outputs (device-wide, not per mode).
// The DSP knows only mutes; solo is kept here and sent as mutes.
class Mute : public StateNotifier<Mute> {
    friend class StateNotifier<Mute>;

public:
    bool get(int output) const;
    bool getSolo(int output) const;

private:
    Mute() = default;
};

} // namespace korvell
