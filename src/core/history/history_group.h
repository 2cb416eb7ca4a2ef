#pragma once

namespace korvell {

// Everything recorded while it lives becomes one history step (groups nest):
// a gesture that calls several editor operations is undone as one.
class HistoryGroup {
public:
    HistoryGroup();
    ~HistoryGroup();
    HistoryGroup(const HistoryGroup&) = delete;
    HistoryGroup& operator=(const HistoryGroup&) = delete;
};

} // namespace korvell
