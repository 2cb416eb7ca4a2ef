#pragma once

#include "core/compare/parameter_difference.h"
#include "core/store/device_parameter_set.h"

#include <vector>

namespace korvell {

// The values on which two parameter sets disagree, grouped by mode (MODE 1 …
// MODE 6, then the device-wide values) and within a mode by output (outputs
// 1L … 8R, then the values of the whole mode). Compared as the DSP holds them:
// volumes and gains in its 0.25 dB steps; the mixing slots only where the
// device's protocol version has them; what only the console keeps (solo
// flags) or only the device reports (availability, identity) is left out.
class ParameterComparison {
public:
    ParameterComparison() = delete;

    static std::vector<ParameterDifference> compare(const DeviceParameterSet& console,
                                                    const DeviceParameterSet& device);
};

} // namespace korvell
