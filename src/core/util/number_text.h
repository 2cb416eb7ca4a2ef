#pragma once

#include <string>
#include <string_view>

namespace korvell {

// Numbers as text for files and messages: always a '.' before the decimals,
// whatever locale the process runs in (the console's toolkit switches the C
// locale to the user's, where printf would write "1,50").

// value with exactly `decimals` decimals; withSign puts '+' before positive values.
std::string fixedText(double value, int decimals, bool withSign = false);

// value in the shortest of fixed and scientific form with six significant
// digits and no trailing zeros, like printf's %g in the C locale.
std::string shortText(double value);

// A number as a file spells it: the whole text, an optional sign ('+' too),
// digits with an optional '.' and exponent ("nan" and "inf" read as such, for
// the caller to refuse with its own words). A number beyond what a double
// holds ("1e309", or "1e-400", too close to 0 to be told from it) is
// OutOfRange, never 0 or an infinity.
struct NumberFromText {
    enum class Status { Number, NotANumber, OutOfRange };

    Status status = Status::NotANumber;
    double value = 0.0; // meaningful for Number only

    bool isNumber() const { return status == Status::Number; }
};

NumberFromText numberFromText(std::string_view text);

} // namespace korvell
