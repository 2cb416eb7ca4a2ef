#pragma once

#include "core/store/device_parameter_set.h"

namespace korvell {

// What the DSP was last known to hold, so the console can tell at the next
// connection whether it holds changes the DSP has not seen. While the link is
// in step (the DSP's values downloaded into the store, the console's values
// sent, or the check of the device agreed) every edit reaches the DSP and the
// store itself is what the DSP holds; when that link ends, the store as it was
// then becomes the baseline. Edits made while no link is in step are measured
// against it. At start-up, before any connection, the baseline is the
// start-up values. UI thread only.
class DeviceBaseline {
public:
    DeviceBaseline() = delete;

    // The DSP holds what the store holds, and hears every edit from now on.
    static void inStep();
    // The DSP holds what the store holds now (a download that broke off), but
    // the link is not in step.
    static void takeStore();
    // The link ended: a link in step leaves the store as the baseline.
    static void linkEnded();
    static bool isInStep() { return _inStep; }
    static const DeviceParameterSet& values() { return _values; }
    // Back to the start-up baseline (with the store's start-up values).
    static void reset();

private:
    static inline DeviceParameterSet _values{};
    static inline bool _inStep = false;
};

} // namespace korvell
