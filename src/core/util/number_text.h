#pragma once

#include <string>

namespace korvell {

// Numbers as text for files and messages: always a '.' before the decimals,
// whatever locale the process runs in (the console's toolkit switches the C
// locale to the user's, where printf would write "1,50").

// value with exactly `decimals` decimals; withSign puts '+' before positive values.
std::string fixedText(double value, int decimals, bool withSign = false);

// value in the shortest of fixed and scientific form with six significant
// digits and no trailing zeros, like printf's %g in the C locale.
std::string shortText(double value);

} // namespace korvell
