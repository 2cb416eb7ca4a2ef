#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace korvell {

// Every diagnostic line of the system goes through consoleLine: plain lines on
// standard output unless a sink (a test's capture) has been installed. Lines
// are held and written out in blocks: when 64 KiB are held, by flushConsole()
// (the console calls it whenever its event loop is idle), at a normal exit,
// and on a crash or kill once flushConsoleOnAbnormalEnd() was called. Safe
// from any thread. Never pass a password or other secret.
void consoleLine(std::string_view line);

// Lines that would come once per notification or piece (a download is nearly a
// thousand of them) are written only in verbose mode. Callers test this before
// composing such a line, so a quiet console costs nothing for it.
bool consoleVerbose();
// Verbose mode is off until switched on (the program's --verbose); returns the
// previous setting.
bool setConsoleVerbose(bool verbose);

// Writes out the held lines.
void flushConsole();
// The bytes of the lines held now.
std::size_t consoleHeldBytes();

// From now on a crash (segmentation fault, abort, bus error, illegal
// instruction, arithmetic error) or a request to end (SIGTERM, SIGINT) writes
// out the held lines, the ones that explain the end, before the handler that
// was there before ends the program as it would have.
void flushConsoleOnAbnormalEnd();

using ConsoleSink = std::function<void(std::string_view)>;

// Installs a sink for console lines and returns the previous one; an empty sink
// restores standard output.
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace korvell
