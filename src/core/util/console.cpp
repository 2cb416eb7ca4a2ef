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
} // namespace

void consoleLine(std::string_view line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

ConsoleSink setConsoleSink(ConsoleSink newSink)
{
    return std::exchange(sink(), std::move(newSink));
}

} // namespace korvell
