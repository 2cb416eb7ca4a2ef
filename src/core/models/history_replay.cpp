#include "core/models/history_replay.h"

#include "core/history/history.h"
#include "core/models/parameter_editor.h"

namespace korvell {

bool HistoryReplay::undo()
{
    return History::undo(&ParameterEditor::apply);
}

bool HistoryReplay::redo()
{
    return History::redo(&ParameterEditor::apply);
}

} // namespace korvell
