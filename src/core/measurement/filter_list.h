#pragma once

#include "core/measurement/band_setting.h"
#include "core/measurement/filter_list_import.h"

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
// dates, notes) are ignored; switched-off filters are skipped.
class FilterList {
  public:
    static constexpr int kMaxBands = 36;

    FilterList() = delete;

    static FilterListImport parse(std::string_view text);
    // One "Filter N: ON PK ..." line per band, in order.
    static std::string write(const std::vector<BandSetting>& bands);
};

} // namespace korvell
