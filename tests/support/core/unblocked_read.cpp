/*
 * Runs a read on its own thread, reports whether it finished within ten seconds, and frees a stuck
 * reader so that the thread can be joined.
 */
#include "support/core/unblocked_read.h"

#include <chrono>
#include <future>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace korvell::test_support {

bool finishesWithoutBlocking(const std::filesystem::path& fifo, const std::function<void()>& read)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread reader([&] {
        read();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
#if defined(__unix__) || defined(__APPLE__)
    // Opening the write end releases a reader waiting in open, and closing it gives end of file.
    // O_NONBLOCK makes open fail when no reader is there; retrying covers later opens.
    while (finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
#else
    (void)fifo;
#endif
    reader.join();
    return inTime;
}

} // namespace korvell::test_support
