#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: bluetooth adapter availability.
class Bluetooth : public StateNotifier<Bluetooth> {
    friend class StateNotifier<Bluetooth>;

private:
    Bluetooth() = default;
};

} // namespace korvell
