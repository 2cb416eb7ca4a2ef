#pragma once

namespace korvell {

// One output's high-pass and low-pass filters; slopes in dB/oct, 0 = off.
struct CrossOverModel {
    int highFrequency = 20;
    int highSlope = 0;
    int lowFrequency = 20000;
    int lowSlope = 0;

    bool operator==(const CrossOverModel&) const = default;
};

} // namespace korvell
