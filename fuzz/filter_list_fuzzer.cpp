// Feeds arbitrary text to the filter-list reader. Every band it accepts must
// fit the DSP, at most 36 of them; the issues kept must be the first of those
// counted, with rising lines and a reason each; the list written from the bands
// must read back to the same bands. A text that is no filter list says why and
// yields nothing.

#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/filter_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace korvell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const FilterListImport list = FilterList::parse(text);
    if (!list) {
        if (list.error.empty() || !list.bands.empty() || !list.issues.empty() || list.issueCount != 0)
            __builtin_trap();
        return 0;
    }
    if (list.bands.size() > static_cast<std::size_t>(FilterList::kMaxBands))
        __builtin_trap();
    for (const BandSetting& band : list.bands)
        if (!DspBandLimits::fits(band))
            __builtin_trap();
    if (list.issues.size() != static_cast<std::size_t>(std::min(list.issueCount, FilterList::kKeptIssues)))
        __builtin_trap();
    for (std::size_t i = 0; i < list.issues.size(); ++i) {
        if (list.issues[i].reason.empty() || list.issues[i].line < 1)
            __builtin_trap();
        if (i > 0 && list.issues[i].line <= list.issues[i - 1].line)
            __builtin_trap();
    }
    if (list.preamp && !std::isfinite(*list.preamp))
        __builtin_trap();

    const FilterListImport again = FilterList::parse(FilterList::write(list.bands));
    if (!list.bands.empty() && (!again.complete() || again.bands != list.bands))
        __builtin_trap();
    return 0;
}
