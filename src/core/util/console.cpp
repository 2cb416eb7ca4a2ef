#include "core/util/console.h"

#include "core/util/file_descriptor.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// Writes bytes to standard output. Only async-signal-safe calls on POSIX, so
// the crash handler may use it; a closed or missing output drops the bytes.
void writeOut(const char* bytes, std::size_t size)
{
#ifdef KORVELL_POSIX_FILES
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
#else
    std::fwrite(bytes, 1, size, stdout);
    std::fflush(stdout);
#endif
}

// The lines not yet written out. One write per full buffer, per idle moment of
// the program and at its end, instead of one per line: a download writes
// nearly a thousand lines in verbose mode.
struct HeldLines {
    static constexpr std::size_t kCapacity = std::size_t{64} << 10;

    // With the mutex held.
    void append(std::string_view text)
    {
        if (size.load(std::memory_order_relaxed) + text.size() > kCapacity)
            writeAll();
        if (text.size() > kCapacity) {
            writeOut(text.data(), text.size());
            return;
        }
        const std::size_t at = size.load(std::memory_order_relaxed);
        std::memcpy(bytes.data() + at, text.data(), text.size());
        // The crash handler reads the size without the mutex: the bytes come first.
        size.store(at + text.size(), std::memory_order_release);
    }

    // With the mutex held, or from the crash handler.
    void writeAll()
    {
        const std::size_t held = size.exchange(0, std::memory_order_acq_rel);
        writeOut(bytes.data(), held);
    }

    std::mutex mutex;
    std::array<char, kCapacity> bytes{};
    std::atomic<std::size_t> size{0};
};

// Never destroyed: lines may come from static destructors, and the exit handler
// writes out what is held after them.
HeldLines& held()
{
    static HeldLines* const lines = [] {
        auto* made = new HeldLines;
        std::atexit(flushConsole);
        return made;
    }();
    return *lines;
}

// The signals of an abnormal end whose last lines are written out first.
constexpr std::array kEndingSignals = {
    SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGTERM, SIGINT,
#ifdef KORVELL_POSIX_FILES
    SIGBUS,
#endif
};

#ifdef KORVELL_POSIX_FILES
std::array<struct sigaction, kEndingSignals.size()> previousActions{};

void onEndingSignal(int signal)
{
    held().writeAll();
    // The handler that was there before (the default, or a sanitizer's) ends the program.
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        if (kEndingSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    std::raise(signal);
}
#else
void onEndingSignal(int signal)
{
    held().writeAll();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif
} // namespace

void consoleLine(std::string_view line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    HeldLines& lines = held();
    const std::lock_guard lock(lines.mutex);
    lines.append(line);
    lines.append("\n");
}

bool consoleVerbose() { return verbose(); }

bool setConsoleVerbose(bool on) { return std::exchange(verbose(), on); }

void flushConsole()
{
    HeldLines& lines = held();
    const std::lock_guard lock(lines.mutex);
    lines.writeAll();
}

std::size_t consoleHeldBytes() { return held().size.load(std::memory_order_acquire); }

void flushConsoleOnAbnormalEnd()
{
    held(); // made now, not first inside a signal handler
#ifdef KORVELL_POSIX_FILES
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(kEndingSignals[i], &action, &previousActions[i]);
    }
#else
    for (const int signal : kEndingSignals)
        std::signal(signal, onEndingSignal);
#endif
}

ConsoleSink setConsoleSink(ConsoleSink newSink)
{
    return std::exchange(sink(), std::move(newSink));
}

} // namespace korvell
