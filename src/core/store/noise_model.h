#pragma once

namespace korvell {

// One noise gate with its standby switch.
struct NoiseModel {
    int isOn = 0;
    int value = -65; // gate threshold, dB
    int time = 10;   // gate time, seconds
    bool standby = false;

    bool operator==(const NoiseModel&) const = default;
};

} // namespace korvell
