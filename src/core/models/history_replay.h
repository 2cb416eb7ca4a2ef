#pragma once

namespace korvell {

// Undo and redo of the edit history: History hands back the fields of a step
// and ParameterDescription::apply puts each through the editor operation that
// set it.
// Sits above both, so the history knows no editor.
class HistoryReplay {
public:
    HistoryReplay() = delete;

    // False when there is nothing to undo or a gesture is open.
    static bool undo();
    // False when there is nothing to redo or a gesture is open.
    static bool redo();
};

} // namespace korvell
