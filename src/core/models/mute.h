#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: mutes and solos.
class Mute : public StateNotifier<Mute> {
    friend class StateNotifier<Mute>;

private:
    Mute() = default;
};

} // namespace korvell
