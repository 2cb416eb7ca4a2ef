#pragma once

#include <cstddef>
#include <vector>

namespace korvell {

// What the analyser shows: per band its centre in Hz, the averaged level and
// the held peak in dB relative to a full-scale sine (a sine of amplitude 1
// wholly inside one band reads 0 dB there; with the pink-noise reference off,
// levels are per hertz). Empty until the first spectrum.
struct RtaReading {
    std::vector<double> centres;
    std::vector<double> levels;
    std::vector<double> peaks;
    // Spectra averaged so far.
    std::size_t frames = 0;

    bool empty() const { return frames == 0; }
};

} // namespace korvell
