/*
 * Builds number text from a double's exact decimal expansion, then strings the numbers into lines.
 * number() takes the digits from exactDigits, rounds them once, trims trailing zeros and places
 * the point; text() calls it for each value of a point. No state is kept between calls.
 */
#include "core/measurement/frd_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvell {

namespace {

constexpr int kDigits = 17;

// Every significant digit of value (finite, not zero) and its decimal exponent:
// a double's exact expansion has at most 767 of them.
std::pair<std::string, int> exactDigits(double value)
{
    // One digit, the point, 800 decimals and the exponent need fewer than 810 characters, so the
    // buffer is large enough and to_chars has nothing left to round.
    char buffer[1024];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific, 800);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    return {digits, std::atoi(text.c_str() + e + 1)};
}

} // namespace

std::string FrdWriter::number(double value)
{
    // exactDigits accepts neither zero nor a value that is not finite, so these are answered
    // first.
    if (value == 0.0)
        return "0";
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    // digits[17] is the first digit dropped: 0.1 expands to a 1, sixteen zeros and then a 5, so it
    // rounds up to 0.10000000000000001.
    auto [digits, exponent] = exactDigits(value);
    // Rounded to kDigits, half away from zero.
    const bool up = digits[kDigits] >= '5';
    digits.resize(kDigits);
    if (up) {
        int i = kDigits - 1;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        // All 17 digits were 9 and are now 0: the value becomes 1 followed by zeros with the
        // exponent one higher, still 17 digits long.
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[static_cast<std::size_t>(i)];
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (exponent < -4 || exponent >= kDigits) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        // Exponent -4 gives three zeros after the point, so 0.0001 comes out as written here.
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // 1000 is the digit 1 with exponent 3, so three trimmed zeros are put back; 20.5 is 205
        // with exponent 1, split after two digits.
        if (digits.size() <= whole) {
            text += digits + std::string(whole - digits.size(), '0');
        } else {
            text += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return text;
}

std::string FrdWriter::text(std::string_view name, const Measurement& measurement)
{
    std::string text = "* ";
    for (const char c : name)
        text += c == '\n' || c == '\r' ? ' ' : c;
    text += '\n';
    for (std::size_t i = 0; i < measurement.size(); ++i) {
        text += number(measurement.frequencies[i]) + ' ' + number(measurement.levels[i]);
        if (measurement.hasPhase())
            text += ' ' + number(measurement.phases[i]);
        text += '\n';
    }
    return text;
}

} // namespace korvell
