#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace korvell {

// Exit codes of korvell-preset.
inline constexpr int kToolSuccess = 0;
inline constexpr int kToolBadInput = 1;
inline constexpr int kToolUsageError = 2;

// Runs the korvell-preset command line (arguments without the program name):
// results on out, errors on err. Returns the exit code. The parameter store is
// left as it was found (the curve command recomputes the response cache for it).
int runPresetTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace korvell
