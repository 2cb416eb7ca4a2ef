#pragma once

#include "core/util/console.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvell {

// Collects console lines while alive (tests check what reaches the console),
// verbose ones included; the previous sink and verbose setting are restored
// when it dies.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    // True when any captured line contains text.
    bool contains(std::string_view text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<std::string> _lines;
    ConsoleSink _previous;
    bool _previousVerbose;
};

} // namespace korvell
