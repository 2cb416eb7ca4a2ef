#pragma once

#include "core/measurement/band_setting.h"
#include "core/measurement/time_alignment.h"

#include <vector>

namespace korvell {

// Puts what the measurement screens propose into the working set: a fit or a
// filter list as an output's bands, an alignment as delays. Each is one
// undoable step made of the editors' normal operations (so the DSP hears them
// through the editors' debounce), and only fields that change are edited.
class MeasurementEdits {
public:
    MeasurementEdits() = delete;

    // The bands into the usable slots of channels (the first channel's bands
    // are compared; a linked partner follows through the editors), every other
    // usable slot's gain cleared. False, and nothing changed, when a band does
    // not fit the DSP or there are more bands than usable slots.
    static bool applyBands(const std::vector<int>& channels, const std::vector<BandSetting>& bands);
    // The delays (0.02 ms steps) of the outputs that have one.
    static void applyDelays(const TimeAlignment::Delays& steps);
    // How many bands the current layout lets a fit or list use.
    static int usableBandCount();
};

} // namespace korvell
