#pragma once

#include <vector>

namespace korvell {

// The frequencies of the response curve's grid in Hz (1024 points, 20 Hz to
// 20 kHz, evenly spaced in log frequency): measurements, targets and
// predictions are all sampled on it so that they line up with the EQ curve.
class CurveGrid {
  public:
    CurveGrid() = delete;

    static const std::vector<double>& frequencies();
};

} // namespace korvell
