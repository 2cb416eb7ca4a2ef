#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace korvell::testing {

// A FIFO no one writes to, for checking that a reader refuses it at once
// instead of waiting in open(). Should a reader wait anyway, a watchdog opens
// the writing end after a while and closes it again, so the reader sees an
// empty file and the test fails on its assertions instead of hanging.
class UnwrittenFifo {
public:
    explicit UnwrittenFifo(std::filesystem::path path);
    ~UnwrittenFifo();
    UnwrittenFifo(const UnwrittenFifo&) = delete;
    UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

    const std::filesystem::path& path() const { return _path; }
    bool made() const { return _made; }

private:
    std::filesystem::path _path;
    bool _made = false;
    std::mutex _mutex;
    std::condition_variable _done;
    bool _finished = false;
    std::thread _watchdog;
};

} // namespace korvell::testing
