#pragma once

#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output volumes and the master volume.
class Volume : public StateNotifier<Volume> {
    friend class StateNotifier<Volume>;

private:
    Volume() = default;
};

} // namespace korvell
