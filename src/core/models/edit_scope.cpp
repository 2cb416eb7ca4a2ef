/*
 * Compares the listed fields at construction and destruction and hands the differences to History,
 * so the scope must open before the first write.
 */
#include "core/models/edit_scope.h"

#include "core/history/history.h"
#include "core/models/parameter_description.h"

namespace korvell {

EditScope::EditScope(std::vector<ParameterId> ids, bool mergeable)
    : _active(!History::applying()), _mergeable(mergeable)
{
    if (!_active)
        return;
    _changes.reserve(ids.size());
    for (const ParameterId& id : ids) {
        const ParameterValue value = ParameterDescription::read(id);
        _changes.push_back(FieldChange{id, value, value});
    }
}

EditScope::~EditScope()
{
    // Uses the decision made at construction, when _changes was filled or left empty.
    if (!_active)
        return;
    std::vector<FieldChange> changed;
    for (FieldChange& change : _changes) {
        change.after = ParameterDescription::read(change.id);
        if (change.after != change.before)
            changed.push_back(std::move(change));
    }
    // Called even when nothing changed, with an empty list.
    History::record(std::move(changed), _mergeable);
}

} // namespace korvell
