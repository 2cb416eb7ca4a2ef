#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/models/state_notifier.h"

namespace korvell {

// State notifier: output volumes and the master volume of the working mode.
class Volume : public StateNotifier<Volume> {
    friend class StateNotifier<Volume>;

public:
    // volumes[output] / 100, in dB; 0 for an output that does not exist.
    double output(int output) const;
    // masterVolume, in dB.
    double master() const;

private:
    Volume() = default;
};

} // namespace korvell
