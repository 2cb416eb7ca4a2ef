#pragma once

namespace korvell {

// One routed input or mixing slot.
struct InputModel {
    int phase = 0;    // 1 = inverted
    int disabled = 0; // 1 = the device reported the input as unavailable

    bool operator==(const InputModel&) const = default;
};

} // namespace korvell
