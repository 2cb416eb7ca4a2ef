#pragma once

#include "core/store/parameter_id.h"

#include <chrono>
#include <vector>

namespace korvell {

// One touched field of the store: its value before and after the edit.
struct FieldChange {
    ParameterId id;
    ParameterValue before;
    ParameterValue after;

    bool operator==(const FieldChange&) const = default;
};

// One undoable step: the fields one edit (or one gesture) changed, in the order
// they changed. Only deltas are kept, never copies of the store.
struct HistoryStep {
    std::vector<FieldChange> changes;
    // Another mergeable edit of exactly these fields within the merge window
    // joins this step (a wheel burst, a slider drag); gestures never merge.
    bool mergeable = false;
    std::chrono::milliseconds lastChange{0};

    // The ids of the changes, in order: the merge key.
    std::vector<ParameterId> ids() const;
    // True when every field ends where it began (a step that changes nothing).
    bool empty() const;
    // The same field may appear twice (a gesture touching it again): its first
    // before and last after are kept, in the place of its first appearance.
    void absorb(const std::vector<FieldChange>& later);
};

} // namespace korvell
