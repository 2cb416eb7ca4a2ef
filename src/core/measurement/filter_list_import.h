#pragma once

#include "core/measurement/band_setting.h"

#include <optional>
#include <string>
#include <vector>

namespace korvell {

// A filter-list line that cannot become a band of the DSP, and why.
struct FilterListIssue {
    int line = 0; // 1-based line of the list
    std::string reason;

    bool operator==(const FilterListIssue&) const = default;
};

// What a filter list yields: the bands that can be applied (on the DSP's
// steps, at most 36, in list order), the lines that cannot (the first few, and
// how many there are), and the preamp the list asked for. Nothing is applied
// unless issues is empty or the user accepts what can be applied.
struct FilterListImport {
    bool ok = false;     // false: the text is no filter list at all (error says why)
    std::string error;
    std::vector<BandSetting> bands;
    std::vector<FilterListIssue> issues; // the first FilterList::kKeptIssues, in line order
    int issueCount = 0;                  // every line that cannot become a band
    int unusedSlots = 0;                 // "ON None" lines: slots the program left unused
    std::optional<double> preamp; // dB, as the list gives it

    explicit operator bool() const { return ok; }
    bool complete() const { return ok && issues.empty(); }
};

} // namespace korvell
