#pragma once

#include "core/measurement/measurement.h"

#include <optional>
#include <string>

namespace korvell {

// What every measurement must be before the console keeps it, whatever it
// came from (a file, the analyser's capture): what a file would have to be.
class MeasurementCheck {
  public:
    MeasurementCheck() = delete;

    // Why measurement cannot be kept, or nothing: at least as many points as
    // a file needs, a level (and, with phases, a phase) for every point, and
    // finite, positive, strictly rising frequencies with finite levels.
    static std::optional<std::string> problem(const Measurement& measurement);
};

} // namespace korvell
