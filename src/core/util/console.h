#pragma once

#include <functional>
#include <string_view>

namespace korvell {

// Every diagnostic line of the system goes through consoleLine: plain lines on
// standard output unless a sink (a test's capture) has been installed.
// Never pass a password or other secret.
void consoleLine(std::string_view line);

using ConsoleSink = std::function<void(std::string_view)>;

// Installs a sink for console lines and returns the previous one; an empty sink
// restores standard output.
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace korvell
