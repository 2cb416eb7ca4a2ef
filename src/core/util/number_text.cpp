/*
 * Converts with std::to_chars and std::from_chars, which ignore the locale, and adds the handling
 * of '+' that these two lack.
 */
#include "core/util/number_text.h"

#include <charconv>
#include <cmath>

namespace korvell {

namespace {

std::string written(double value, std::chars_format format, int precision, bool withSign)
{
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (ec != std::errc())
        return std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
    std::string text(buffer, end);
    // Zero gets a '+' as well: with two decimals 0.0 gives "+0.00", while -0.0 keeps its own sign.
    if (withSign && text.front() != '-')
        text.insert(text.begin(), '+');
    return text;
}

} // namespace

std::string fixedText(double value, int decimals, bool withSign)
{
    return written(value, std::chars_format::fixed, decimals, withSign);
}

std::string shortText(double value)
{
    return written(value, std::chars_format::general, 6, false);
}

NumberFromText numberFromText(const std::string_view raw)
{
    std::string_view text = raw;
    // std::from_chars accepts a leading '-' but no '+', so the plus is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    // A second sign ("+-1", "++1") is no number.
    if (text.empty() || text.front() == '+' || (text.size() != raw.size() && text.front() == '-'))
        return {};
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit, so "1.5x" ends early and is refused.
    // An out-of-range number is still read to its end, which lets "1e309" through to the next
    // test.
    if (end != text.data() + text.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return {};
    if (ec == std::errc::result_out_of_range)
        return {NumberFromText::Status::OutOfRange, 0.0};
    return {NumberFromText::Status::Number, value};
}

} // namespace korvell
