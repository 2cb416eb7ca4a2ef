#pragma once

#include "core/measurement/band_setting.h"
#include "core/measurement/filter_list_import.h"
#include "core/util/bounded_file_reader.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvell {

// The filter-list text that room-acoustics programs and system-wide PC
// equalisers read and write, one filter a line:
//   Preamp: -6.0 dB
//   Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 2.00
// Peaking filters ("PK") become DSP bands rounded to the DSP's steps; every
// other filter type, a value outside the DSP's range, a filter beyond the
// 36th and a preamp are reported instead of applied. Other lines (titles,
// dates, notes) are ignored; switched-off filters are skipped. A number
// beyond what a double holds is an issue naming it.
class FilterList {
  public:
    static constexpr int kMaxBands = 36;
    // Issues kept for showing (issueCount counts them all).
    static constexpr int kKeptIssues = 20;
    // A list of 36 filters is a few kilobytes.
    static constexpr BoundedFileReader::Format kFileFormat{"a filter list", 4 * 1024 * 1024};

    FilterList() = delete;

    // UTF-8 or UTF-16 with its byte-order mark.
    static FilterListImport parse(std::string_view text);
    // Reads (through BoundedFileReader, as kFileFormat) and parses the file at
    // path; a file that cannot be read is a failure (error says why).
    static FilterListImport parseFile(const std::filesystem::path& path);
    // One "Filter N: ON PK ..." line per band, in order.
    static std::string write(const std::vector<BandSetting>& bands);
};

} // namespace korvell
