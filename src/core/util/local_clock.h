#pragma once

#include "core/util/local_date_time.h"

#include <optional>

namespace korvell {

// The host's wall-clock date and time, which the DSP receives when a link comes up.
// Tests fix it so that frames carrying the time are reproducible.
class LocalClock {
public:
    LocalClock() = delete;

    static LocalDateTime now();
    // A fixed moment returned by now(); nullopt returns to the system clock.
    static void setFixed(std::optional<LocalDateTime> moment);

private:
    static inline std::optional<LocalDateTime> _fixed;
};

} // namespace korvell
