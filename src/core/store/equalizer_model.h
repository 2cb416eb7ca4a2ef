#pragma once

namespace korvell {

// One parametric EQ band.
struct EqualizerModel {
    int valid = 0;      // 0/1: counts as active; a bit of the 36-bit band mask
    int gain = 0;       // 0.01 dB
    int frequency = 20; // Hz
    int qValue = 70;    // Q x 10

    bool operator==(const EqualizerModel&) const = default;
};

} // namespace korvell
