#include "core/util/console.h"

#include "support/core/child_output.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace korvell {
namespace {

// The piped child needs fork(); Windows has none, and the flush at exit there is
// the same C library guarantee.
#ifndef _WIN32
enum class Ending { normalExit, flushThenImmediateExit };

// Runs a child whose standard output is a pipe, as when the console is piped
// into another program; returns everything the child wrote.
std::string consoleOfChild(int lines, Ending ending)
{
    return outputOfChild([&] {
        for (int i = 0; i < lines; ++i)
            consoleLine("line " + std::to_string(i));
        if (ending == Ending::normalExit)
            std::exit(0);
        flushConsole();
        ::_exit(0); // skips the C library's own flush
    });
}

std::string expectedLines(int lines)
{
    std::string all;
    for (int i = 0; i < lines; ++i)
        all += "line " + std::to_string(i) + "\n";
    return all;
}

TEST(Console, NoLineIsLostWhenThePipedProgramEnds)
{
    for (const Ending ending : {Ending::normalExit, Ending::flushThenImmediateExit}) {
        for (const int lines : {1, 3000}) {
            EXPECT_EQ(consoleOfChild(lines, ending), expectedLines(lines))
                << lines << " lines, ending " << static_cast<int>(ending);
        }
    }
}

#endif

TEST(Console, VerboseModeIsOffUntilSwitchedOn)
{
    EXPECT_FALSE(consoleVerbose());
    EXPECT_FALSE(setConsoleVerbose(true));
    EXPECT_TRUE(consoleVerbose());
    EXPECT_TRUE(setConsoleVerbose(false));
}

} // namespace
} // namespace korvell
