/*
 * Joins History to the editors by passing ParameterDescription::apply as the callback, and returns
 * History's result unchanged.
 */
#include "core/models/history_replay.h"

#include "core/history/history.h"
#include "core/models/parameter_description.h"

namespace korvell {

bool HistoryReplay::undo()
{
    return History::undo(&ParameterDescription::apply);
}

bool HistoryReplay::redo()
{
    return History::redo(&ParameterDescription::apply);
}

} // namespace korvell
