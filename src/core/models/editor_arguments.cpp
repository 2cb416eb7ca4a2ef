/*
 * Guards the editors' inputs: numbers are scaled, brought to a whole value and passed through
 * checkedInt(), and refusals are logged with the same text helpers that the editors use.
 */
#include "core/models/editor_arguments.h"

#include "core/util/console.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace korvell {

namespace {
std::optional<int> checkedInt(double scaled, double value, std::string_view what)
{
    // Tested before the cast, because converting a double outside the int range is undefined. An
    // overflow to infinity during scaling is caught here too.
    if (!std::isfinite(scaled) || scaled < static_cast<double>(std::numeric_limits<int>::min())
        || scaled > static_cast<double>(std::numeric_limits<int>::max())) {
        consoleLine(std::string(what) + " not usable: " + realText(value));
        return std::nullopt;
    }
    return static_cast<int>(scaled);
}
} // namespace

bool indexInRange(int index, int count, std::string_view what)
{
    if (index >= 0 && index < count)
        return true;
    consoleLine(std::string(what) + " out of range: " + std::to_string(index));
    return false;
}

std::optional<int> scaledRounded(double value, double scale, std::string_view what)
{
    // With scale 100, -0.125 becomes -12.5 and rounds to -13; scaledTruncated() gives -12.
    return checkedInt(std::round(value * scale), value, what);
}

std::optional<int> scaledTruncated(double value, double scale, std::string_view what)
{
    return checkedInt(std::trunc(value * scale), value, what);
}

std::string listText(std::span<const int> values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(values[i]);
    }
    return text + "]";
}

std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // The shortest form of 7 is "7", which gains ".0"; "1e+30" stays as it is.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace korvell
