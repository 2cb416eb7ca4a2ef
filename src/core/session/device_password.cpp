/*
 * Checks the length first, then builds the number digit by digit, so "000123" gives 123 and
 * leading zeros vanish.
 */
#include "core/session/device_password.h"

namespace korvell {

std::optional<int> DevicePassword::parse(std::string_view typed)
{
    if (typed.size() != std::size_t(kDigits))
        return std::nullopt;
    int number = 0;
    for (const char c : typed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace korvell
