/*
 * Keeps undo and redo as two stacks of steps on one shared instance. A recorded change goes into
 * the open group, into the top undo step or, through _push, onto the stack as a new step. Undo and
 * redo move one step between the stacks and hand its values to the applier, with _applying set so
 * that edits made by the applier are not recorded.
 */
#include "core/history/history.h"

#include "core/util/scheduler.h"

#include <algorithm>

namespace korvell {

void History::record(std::vector<FieldChange> changes, bool mergeable)
{
    History& self = instance();
    if (self._applying || changes.empty())
        return;
    // An open group takes changes even when they are mergeable; they reach the stack only when the
    // outermost endGroup runs.
    if (self._groupDepth > 0) {
        if (!self._group)
            self._group = HistoryStep{};
        self._group->absorb(changes);
        return;
    }
    const auto now = Scheduler::current().now();
    // _redo is already empty here: undo, redo and reset set _sealed, and only _push, which clears
    // _redo, lifts it.
    if (mergeable && !self._sealed && !self._undo.empty()) {
        HistoryStep& top = self._undo.back();
        std::vector<ParameterId> ids;
        for (const FieldChange& change : changes)
            ids.push_back(change.id);
        // The window slides with lastChange: edits at 0, 900 and 1800 ms form one step, while a
        // gap of exactly 1000 ms starts another. The ids must also match in order.
        if (top.mergeable && top.ids() == ids && now - top.lastChange < kMergeWindow) {
            top.absorb(changes);
            top.lastChange = now;
            // Wheeled up and back down again: nothing is left to undo.
            if (top.empty())
                self._undo.pop_back();
            notify();
            return;
        }
    }
    HistoryStep step;
    step.changes = std::move(changes);
    step.mergeable = mergeable;
    step.lastChange = now;
    // Dropped before _push, so an edit that changes nothing leaves the redo steps in place.
    if (step.empty())
        return;
    self._push(std::move(step));
}

void History::_push(HistoryStep step)
{
    _undo.push_back(std::move(step));
    while (_undo.size() > kDepth)
        _undo.pop_front();
    _redo.clear();
    _sealed = false;
    notify();
}

void History::beginGroup() { ++instance()._groupDepth; }

void History::endGroup()
{
    History& self = instance();
    if (self._groupDepth == 0)
        return;
    if (--self._groupDepth > 0)
        return;
    // Taking the group out leaves _group unset, so the next group starts with nothing collected.
    std::optional<HistoryStep> group = std::exchange(self._group, std::nullopt);
    if (!group || group->empty())
        return;
    group->mergeable = false;
    group->lastChange = Scheduler::current().now();
    self._push(std::move(*group));
}

const HistoryStep* History::nextUndo()
{
    const History& self = instance();
    return self._undo.empty() ? nullptr : &self._undo.back();
}

const HistoryStep* History::nextRedo()
{
    const History& self = instance();
    return self._redo.empty() ? nullptr : &self._redo.back();
}

bool History::undo(const FieldApplier& apply)
{
    History& self = instance();
    if (self._undo.empty() || self._groupDepth > 0 || self._applying)
        return false;
    HistoryStep step = std::move(self._undo.back());
    self._undo.pop_back();
    self._applying = true;
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        apply(change->id, change->before);
    self._applying = false;
    self._redo.push_back(std::move(step));
    // Without the seal, an edit soon after an undo could merge into an older step and leave
    // outdated redo steps behind.
    self._sealed = true;
    notify();
    return true;
}

bool History::redo(const FieldApplier& apply)
{
    History& self = instance();
    if (self._redo.empty() || self._groupDepth > 0 || self._applying)
        return false;
    HistoryStep step = std::move(self._redo.back());
    self._redo.pop_back();
    self._applying = true;
    for (const FieldChange& change : step.changes)
        apply(change.id, change.after);
    self._applying = false;
    self._undo.push_back(std::move(step));
    self._sealed = true;
    notify();
    return true;
}

void History::reset(ResetReason reason)
{
    History& self = instance();
    // Read before the stacks are cleared, since the listeners need the earlier state.
    const bool hadSteps = !self._undo.empty() || !self._redo.empty();
    self._undo.clear();
    self._redo.clear();
    // An open gesture keeps collecting, but what it collected belonged to the old set.
    if (self._group)
        self._group = HistoryStep{};
    self._sealed = true;
    self._resetListeners->call(reason, hadSteps);
    notify();
}

ListenerHandle History::addResetListener(ResetListener listener)
{
    const auto id = _resetListeners->add(std::move(listener));
    // The handle holds the list weakly, so removal does nothing once the list is gone.
    std::weak_ptr<CallbackList<ResetReason, bool>> list = _resetListeners;
    return ListenerHandle([list, id] {
        if (auto alive = list.lock())
            alive->remove(id);
    });
}

} // namespace korvell
