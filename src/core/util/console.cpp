#include "core/util/console.h"

#include <cstdio>
#include <utility>

namespace korvell {

namespace {
ConsoleSink& sink()
{
    static ConsoleSink current;
    return current;
}

bool& verbose()
{
    static bool on = false;
    return on;
}
} // namespace

void consoleLine(std::string_view line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    // No flush here: one write per line made a download cost milliseconds of
    // system calls. The C library writes out what is left at exit.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

bool consoleVerbose() { return verbose(); }

bool setConsoleVerbose(bool on) { return std::exchange(verbose(), on); }

void flushConsole() { std::fflush(stdout); }

ConsoleSink setConsoleSink(ConsoleSink newSink)
{
    return std::exchange(sink(), std::move(newSink));
}

} // namespace korvell
