#include "core/util/local_clock.h"

#include <chrono>
#include <ctime>

namespace korvell {

LocalDateTime LocalClock::now()
{
    if (_fixed)
        return *_fixed;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // std::localtime returns a shared buffer; only the UI thread asks for the time.
    const std::tm* local = std::localtime(&seconds);
    if (!local)
        return LocalDateTime{};
    return LocalDateTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                         local->tm_hour,        local->tm_min,     local->tm_sec};
}

void LocalClock::setFixed(std::optional<LocalDateTime> moment) { _fixed = moment; }

} // namespace korvell
