#pragma once

#include "core/history/history_step.h"

#include <vector>

namespace korvell {

// Placed at the top of an editor operation: reads the fields the operation may
// touch, and on leaving records those that changed as one history step (or
// into the open group). Does nothing while undo or redo applies a step.
class EditScope {
public:
    EditScope(std::vector<ParameterId> ids, bool mergeable);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    bool _active;
    bool _mergeable;
    std::vector<FieldChange> _changes;
};

} // namespace korvell
