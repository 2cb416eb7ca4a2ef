/*
 * Ties a history group to a scope, so early returns close it.
 */
#include "core/history/history_group.h"

#include "core/history/history.h"

namespace korvell {

HistoryGroup::HistoryGroup() { History::beginGroup(); }

HistoryGroup::~HistoryGroup() { History::endGroup(); }

} // namespace korvell
