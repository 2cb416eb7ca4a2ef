#pragma once

#include "core/models/keyed_debouncer.h"
#include "core/util/state_notifier.h"

namespace korvell {

// State notifier: output volumes and the master volume of the working mode.
class Volume : public StateNotifier<Volume> {
    friend class StateNotifier<Volume>;

public:
    // volumes[output] / 100, in dB; 0 for an output that does not exist.
    double output(int output) const;
    // masterVolume, in dB.
    double master() const;

    // dB stored x100 truncated toward zero; notifies, then sends through the
    // output's 100 ms timer.
    static void setOutput(int output, double dB);
    // v stored truncated toward zero; notifies, then sends through the single
    // master timer, so a dragged slider sends at most every 100 ms.
    static void setMaster(double v);

private:
    Volume() = default;

    static inline KeyedDebouncer _timers;
    // Holds at most the one master key.
    static inline KeyedDebouncer _masterTimer;
};

} // namespace korvell
