#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: the link to the DSP, download progress, identity, names and reserve buttons.
class Device : public StateNotifier<Device> {
    friend class StateNotifier<Device>;

private:
    Device() = default;
};

} // namespace korvell
