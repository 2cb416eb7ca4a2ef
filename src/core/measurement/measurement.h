#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace korvell {

// One measured response as a measurement program exported it: strictly rising
// frequencies in Hz, levels in dB and, when the file carried them, phases in
// degrees (one per point, or none at all).
struct Measurement {
    std::vector<double> frequencies;
    std::vector<double> levels;
    std::vector<double> phases;

    std::size_t size() const { return frequencies.size(); }
    bool hasPhase() const { return !phases.empty(); }

    bool operator==(const Measurement&) const = default;
};

} // namespace korvell
