#pragma once

#include "core/measurement/measurement_parse_result.h"

#include "core/util/bounded_file_reader.h"

#include <filesystem>
#include <string_view>

namespace korvell {

// Reads the measurement files installers bring: the text export of
// room-acoustics programs (comments start with '*', columns frequency, SPL and
// optionally phase, separated by spaces, tabs or commas), FRD files ('*', '#'
// or ';' comments) and CSV files with a header naming the columns
// ("frequency,raw", "freq,spl,phase", ...). Lines may end in CRLF or LF. In a
// file whose columns are separated by semicolons a decimal comma is read as a
// decimal point. UTF-8 (with or without a byte-order mark) and UTF-16 with
// its byte-order mark are read. Every error names the line that caused it; a
// number beyond what a double holds is an error naming it, never 0.
class MeasurementParser {
  public:
    static constexpr int kMinimumPoints = 10;
    // A 1/48-octave sweep export has a few thousand lines; a file far larger is
    // a wrong pick, refused before it can eat memory.
    static constexpr BoundedFileReader::Format kFileFormat{"a measurement", 16 * 1024 * 1024};

    MeasurementParser() = delete;

    // The whole file, or a failure naming the line; minimumPoints is the
    // fewest points accepted (target curves may have fewer than measurements).
    static MeasurementParseResult parse(std::string_view text, int minimumPoints = kMinimumPoints);
    // Reads (through BoundedFileReader, as kFileFormat) and parses the file at
    // path; a file that cannot be read is a failure saying why.
    static MeasurementParseResult parseFile(const std::filesystem::path& path, int minimumPoints = kMinimumPoints);
};

} // namespace korvell
