/*
 * Compares and combines the field changes of a step, which lets the history merge edits and drop
 * those without effect.
 */
#include "core/history/history_step.h"

#include <algorithm>

namespace korvell {

std::vector<ParameterId> HistoryStep::ids() const
{
    std::vector<ParameterId> result;
    result.reserve(changes.size());
    for (const FieldChange& change : changes)
        result.push_back(change.id);
    return result;
}

bool HistoryStep::empty() const
{
    // Also true for a step with no changes at all.
    return std::all_of(changes.begin(), changes.end(), [](const FieldChange& c) { return c.before == c.after; });
}

void HistoryStep::absorb(const std::vector<FieldChange>& later)
{
    for (const FieldChange& change : later) {
        const auto known = std::find_if(changes.begin(), changes.end(),
                                        [&](const FieldChange& c) { return c.id == change.id; });
        // Changes 1 to 2 and then 2 to 1 leave an entry 1 to 1, which empty() counts as unchanged.
        if (known == changes.end())
            changes.push_back(change);
        else
            known->after = change.after;
    }
}

} // namespace korvell
