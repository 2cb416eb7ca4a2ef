#pragma once

#include "core/measurement/measurement_parse_result.h"

#include <string_view>

namespace korvell {

// Reads the measurement files installers bring: the text export of
// room-acoustics programs (comments start with '*', columns frequency, SPL and
// optionally phase, separated by spaces, tabs or commas), FRD files ('*', '#'
// or ';' comments) and CSV files with a header naming the columns
// ("frequency,raw", "freq,spl,phase", ...). Lines may end in CRLF or LF. In a
// file whose columns are separated by semicolons a decimal comma is read as a
// decimal point. Every error names the line that caused it.
class MeasurementParser {
  public:
    static constexpr int kMinimumPoints = 10;

    MeasurementParser() = delete;

    // The whole file, or a failure naming the line; minimumPoints is the
    // fewest points accepted (target curves may have fewer than measurements).
    static MeasurementParseResult parse(std::string_view text, int minimumPoints = kMinimumPoints);
    // Reads and parses the file at path; a file that cannot be read is a failure.
    static MeasurementParseResult parseFile(const std::string& path, int minimumPoints = kMinimumPoints);
};

} // namespace korvell
