#pragma once

#include "core/history/history_step.h"
#include "core/util/callback_list.h"
#include "core/util/state_notifier.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace korvell {

// The edit history of the working set. The editors record what they changed
// (EditScope); undo and redo hand the fields back to an applier, which puts
// them back through the same editor operations (HistoryReplay with
// ParameterDescription::apply), so the DSP hears exactly the commands that
// bring it to the restored values, with the editors' own debounce, and every
// screen redraws through its notifier. Applying a step records nothing.
//
// Merging: a mergeable edit of the same fields less than kMergeWindow after the
// last one joins the step on top (a typed value, a wheel burst on one box). A
// group (beginGroup/endGroup, or HistoryGroup) collects everything recorded
// inside it into one step that never merges: a curve drag from press to
// release, a solo with the mutes it changed, a RESET of the bands.
//
// Time comes from Scheduler::current(). Listeners are told after every change.
class History : public StateNotifier<History> {
    friend class StateNotifier<History>;

public:
    static constexpr std::size_t kDepth = 1000;
    static constexpr std::chrono::milliseconds kMergeWindow{1000};

    // Why the history started anew; the working set was replaced.
    enum class ResetReason { ModeSwitch, Download, Import, FactoryRestore, DeviceValues };
    // hadSteps: something could be undone or redone before.
    using ResetListener = std::function<void(ResetReason reason, bool hadSteps)>;
    // Sets one field to a value, as an edit of it would.
    using FieldApplier = std::function<void(const ParameterId& id, const ParameterValue& value)>;

    static void record(std::vector<FieldChange> changes, bool mergeable);
    static void beginGroup();
    // Ends the outermost group: its changes become one step unless they change nothing.
    static void endGroup();
    static bool grouping() { return instance()._groupDepth > 0; }

    static bool canUndo() { return !instance()._undo.empty(); }
    static bool canRedo() { return !instance()._redo.empty(); }
    // The step the next undo or redo applies, or null.
    static const HistoryStep* nextUndo();
    static const HistoryStep* nextRedo();
    static std::size_t undoCount() { return instance()._undo.size(); }
    static std::size_t redoCount() { return instance()._redo.size(); }

    // Puts the fields of the top step back through apply (last change first);
    // false when there is nothing to undo or a group is open.
    static bool undo(const FieldApplier& apply);
    // Applies the top redo step again (first change first).
    static bool redo(const FieldApplier& apply);
    // True while undo or redo applies a step: edits then record nothing.
    static bool applying() { return instance()._applying; }

    // A new history: both stacks empty, the reset listeners told why.
    static void reset(ResetReason reason);
    ListenerHandle addResetListener(ResetListener listener);

private:
    History() = default;

    std::deque<HistoryStep> _undo;
    std::vector<HistoryStep> _redo;
    std::optional<HistoryStep> _group;
    int _groupDepth = 0;
    bool _applying = false;
    // Set by undo, redo and reset: the next edit starts a step of its own.
    bool _sealed = false;
    std::shared_ptr<CallbackList<ResetReason, bool>> _resetListeners =
        std::make_shared<CallbackList<ResetReason, bool>>();

    void _push(HistoryStep step);
};

} // namespace korvell
