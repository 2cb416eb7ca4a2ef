#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvell {

// Checks and conversions shared by the editors. Screens pass values they have
// already limited; anything else (a stray index, a non-finite number) is
// refused with a console line instead of touching memory it does not own.

// True when index is in [0, count); otherwise writes "<what> out of range: <index>".
bool indexInRange(int index, int count, std::string_view what);

// value x scale rounded to the nearest integer, halves away from zero. None,
// with a console line, when the result is not finite or does not fit an int.
std::optional<int> scaledRounded(double value, double scale, std::string_view what);
// value x scale truncated toward zero; none as above.
std::optional<int> scaledTruncated(double value, double scale, std::string_view what);

// "[0, 1]": a list of indexes as the console lines show it.
std::string listText(std::span<const int> values);
// A real as the console lines show it: "7.0", "-0.25".
std::string realText(double value);

} // namespace korvell
