#pragma once

#include "core/store/parameter_id.h"

namespace korvell {

// One value on which the console and the DSP disagree. mode is the mode set
// (0 … 5) for the fields of a mode, -1 for the device-wide values.
struct ParameterDifference {
    int mode = -1;
    ParameterId id;
    ParameterValue console;
    ParameterValue device;

    bool operator==(const ParameterDifference&) const = default;
};

} // namespace korvell
