#pragma once

#include <functional>
#include <string_view>

namespace korvell {

// Every diagnostic line of the system goes through consoleLine: plain lines on
// standard output unless a sink (a test's capture) has been installed.
// Standard output is not flushed per line (a terminal still sees each line at
// once, a pipe gets them in blocks); flushConsole() and a normal exit write out
// whatever is buffered. Never pass a password or other secret.
void consoleLine(std::string_view line);

// Lines that would come once per notification or piece (a download is nearly a
// thousand of them) are written only in verbose mode. Callers test this before
// composing such a line, so a quiet console costs nothing for it.
bool consoleVerbose();
// Verbose mode is off until switched on (the program's --verbose); returns the
// previous setting.
bool setConsoleVerbose(bool verbose);

// Writes out the lines standard output still holds.
void flushConsole();

using ConsoleSink = std::function<void(std::string_view)>;

// Installs a sink for console lines and returns the previous one; an empty sink
// restores standard output.
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace korvell
