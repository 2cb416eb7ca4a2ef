#pragma once

#include <compare>

namespace korvell {

// A local (wall-clock) date and time, as the DSP and the host exchange it.
struct LocalDateTime {
    int year = 0;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalDateTime&) const = default;
    auto operator<=>(const LocalDateTime&) const = default;
};

} // namespace korvell
