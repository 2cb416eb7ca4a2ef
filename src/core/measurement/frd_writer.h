#pragma once

#include "core/measurement/measurement.h"

#include <string>
#include <string_view>

namespace korvell {

// Writes a measurement as the FRD text the console keeps its stored copies
// in: a '*' comment line with the name, then one line per point (frequency,
// level and, when there is one, phase), each number with 17 significant
// digits so the parser reads back exactly the same values.
class FrdWriter {
  public:
    FrdWriter() = delete;

    // name's line breaks become spaces, so it stays one comment line.
    static std::string text(std::string_view name, const Measurement& measurement);
    // value with 17 significant digits in the shortest of fixed and
    // scientific form, like printf's %.17g in the C locale, except that an
    // exact tie rounds away from zero and a zero has no sign (as the stored
    // copies have always been written).
    static std::string number(double value);
};

} // namespace korvell
