#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/store/limits.h"

namespace korvell {

// Distance-based time alignment: from each speaker's distance to the listening
// seat, the delays that make every arrival coincide with the farthest
// speaker's. Sound travels 34 cm per millisecond, as the delay page shows; the
// DSP delays in steps of 0.02 ms up to 20 ms.
class TimeAlignment {
  public:
    static constexpr double kCentimetresPerMs = 34.0;
    static constexpr double kStepMs = 0.02;
    static constexpr int kMaxSteps = 1000;       // 20 ms
    static constexpr double kMaxDistanceCm = 2000.0;

    using Distances = std::array<std::optional<double>, kOutputCount>;
    using Delays = std::array<std::optional<int>, kOutputCount>;

    struct Result {
        bool ok = false;
        Delays steps{}; // per output with a distance: its delay in 0.02 ms steps
        std::string error;
        int output = -1; // the output whose distance caused the error

        explicit operator bool() const { return ok; }
    };

    TimeAlignment() = delete;

    // Outputs without a distance are left out (their delays stay as they are).
    // Fails, naming the output, on a distance that is negative, not a number or
    // beyond 20 m, or when a delay would exceed what the DSP can hold.
    static Result delays(const Distances& distancesCm);
};

} // namespace korvell
