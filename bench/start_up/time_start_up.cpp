// Times start-ups to the first drawn window, as the user sees them: each
// program is started with --quit-when-shown (bench_bare_window ends the same
// way by itself) and timed from here, from the fork to its end. The programs
// take turns, so a busy moment of the machine falls on all of them alike.
//
//   bench_time_start_up [-n RUNS] PROGRAM [PROGRAM...]
//
// Needs a display (xvfb-run -a -s "-screen 0 1600x1000x24" ... without one).
// Runs the programs at real-time priority when that is allowed (root), so other
// work on the machine does not count.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
    double wall = 0;   // seconds
    double cpu = 0;    // seconds, user + system
    long faults = 0;   // minor page faults
    long peakKb = 0;   // largest resident set
};

bool runOnce(const std::string& program, Run& run)
{
    const bool bare = program.size() >= 17 && program.ends_with("bench_bare_window");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        sched_param priority{};
        priority.sched_priority = 50;
        ::sched_setscheduler(0, SCHED_FIFO, &priority); // refused without the right: runs at normal priority
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        std::string quit = "--quit-when-shown";
        if (!bare)
            argv.push_back(quit.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        return false;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.faults = usage.ru_minflt;
    run.peakKb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The value a fraction of the way through the sorted values.
template <typename T>
T at(std::vector<T> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>((values.size() - 1) * fraction + 0.5)];
}

} // namespace

int main(int argc, char* argv[])
{
    int runs = 25;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-n" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            programs.push_back(arg);
    }
    if (programs.empty()) {
        std::fprintf(stderr, "usage: bench_time_start_up [-n RUNS] PROGRAM [PROGRAM...]\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_time_start_up: no display; run it under xvfb-run -a -s \"-screen 0 1600x1000x24\"\n");
        return 2;
    }
    std::vector<std::vector<Run>> results(programs.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t p = 0; p < programs.size(); ++p) {
            Run one;
            if (!runOnce(programs[p], one)) {
                std::fprintf(stderr, "bench_time_start_up: %s did not start and end cleanly\n", programs[p].c_str());
                return 1;
            }
            results[p].push_back(one);
        }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::vector<double> wall, cpu;
        std::vector<long> faults, peak;
        for (const Run& r : results[p]) {
            wall.push_back(r.wall * 1e3);
            cpu.push_back(r.cpu * 1e3);
            faults.push_back(r.faults);
            peak.push_back(r.peakKb);
        }
        std::printf("%s\n  wall %.0f ms (quartiles %.0f–%.0f, range %.0f–%.0f), CPU %.0f ms, page faults %ld, "
                    "peak RSS %.1f MB, %d runs\n",
                    programs[p].c_str(), at(wall, 0.5), at(wall, 0.25), at(wall, 0.75), at(wall, 0.0), at(wall, 1.0),
                    at(cpu, 0.5), at(faults, 0.5), at(peak, 0.5) / 1024.0, runs);
    }
    return 0;
}
