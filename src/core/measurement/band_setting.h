#pragma once

namespace korvell {

// One parametric band in real units: centre frequency in Hz, gain in dB, Q.
struct BandSetting {
    double frequency = 1000.0;
    double gain = 0.0;
    double q = 1.0;

    bool operator==(const BandSetting&) const = default;
};

} // namespace korvell
