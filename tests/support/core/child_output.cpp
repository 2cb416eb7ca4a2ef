/*
 * Forks to run a body with standard output redirected into a pipe, and collects what it prints, on
 * systems other than Windows.
 */
#include "support/core/child_output.h"

#include "core/util/console.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace korvell {

#ifndef _WIN32
std::string outputOfChild(const std::function<void()>& body, int* status)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    // What the parent still buffers would otherwise be written by both.
    flushConsole();
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        ::dup2(ends[1], STDOUT_FILENO);
        body();
        ::_exit(0);
    }
    ::close(ends[1]);
    // Read to end of file before waitpid: a child that fills the pipe blocks until someone reads.
    // End of file comes only because the parent closed its own write end.
    std::string all;
    char chunk[4096];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;)
        all.append(chunk, static_cast<std::size_t>(got));
    ::close(ends[0]);
    int ended = 0;
    ::waitpid(child, &ended, 0);
    if (status)
        *status = ended;
    return all;
}
#endif

} // namespace korvell
