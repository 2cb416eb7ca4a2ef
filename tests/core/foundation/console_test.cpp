#include "core/util/console.h"

#include "support/core/child_output.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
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

// A program that ends abnormally: the held lines that explain it still reach the
// pipe, and the program ends as it would have without them (by the signal, or
// through a sanitizer's report).
TEST(Console, AbnormalEndsWriteOutTheHeldLines)
{
    const struct {
        const char* what;
        void (*end)();
    } endings[] = {
        {"segmentation fault", [] { std::raise(SIGSEGV); }},
        {"abort", [] { std::abort(); }},
        {"bus error", [] { std::raise(SIGBUS); }},
        {"illegal instruction", [] { std::raise(SIGILL); }},
        {"arithmetic error", [] { std::raise(SIGFPE); }},
        {"kill", [] { std::raise(SIGTERM); }},
        {"interrupt", [] { std::raise(SIGINT); }},
    };
    for (const auto& ending : endings) {
        const auto run = [&](bool flushOnEnd, int& status) {
            return outputOfChild(
                [&] {
                    if (flushOnEnd)
                        flushConsoleOnAbnormalEnd();
                    for (int i = 0; i < 3; ++i)
                        consoleLine("line " + std::to_string(i));
                    ending.end();
                },
                &status);
        };
        int unprotected = 0;
        EXPECT_EQ(run(false, unprotected), "") << ending.what << ": the lines were held";
        int status = 0;
        EXPECT_EQ(run(true, status), expectedLines(3)) << ending.what;
        EXPECT_EQ(status, unprotected) << ending.what;
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ending.what;
    }
}

// Lines wait until they are written out together; a line longer than the
// buffer passes whole and in its place.
TEST(Console, LinesAreHeldUntilWrittenOutInOrder)
{
    const std::string longLine(200000, 'x');
    const std::string output = outputOfChild([&] {
        consoleLine("first");
        consoleLine(longLine);
        consoleLine("last");
        flushConsole();
        ::_exit(0);
    });
    EXPECT_EQ(output, "first\n" + longLine + "\nlast\n");

    const std::string after = outputOfChild([] {
        consoleLine("a");
        const std::size_t held = consoleHeldBytes();
        flushConsole();
        consoleLine(held == 2 && consoleHeldBytes() == 0 ? "held, then written" : "not held");
        flushConsole();
    });
    EXPECT_EQ(after, "a\nheld, then written\n");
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
