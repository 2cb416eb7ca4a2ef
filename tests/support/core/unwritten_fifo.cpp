#include "support/core/unwritten_fifo.h"

#include <chrono>

#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvell::testing {

UnwrittenFifo::UnwrittenFifo(std::filesystem::path path) : _path(std::move(path))
{
#if defined(__unix__)
    std::filesystem::remove(_path);
    _made = ::mkfifo(_path.c_str(), 0600) == 0;
    if (!_made)
        return;
    _watchdog = std::thread([this] {
        std::unique_lock lock(_mutex);
        if (_done.wait_for(lock, std::chrono::seconds(20), [this] { return _finished; }))
            return;
        // A reader is stuck in open(): let it go with an empty file. Opening
        // the writing end without waiting works only while a reader is there.
        while (!_done.wait_for(lock, std::chrono::milliseconds(200), [this] { return _finished; })) {
            const int writer = ::open(_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
    });
#endif
}

UnwrittenFifo::~UnwrittenFifo()
{
    {
        std::lock_guard lock(_mutex);
        _finished = true;
    }
    _done.notify_all();
    if (_watchdog.joinable())
        _watchdog.join();
    std::error_code ignored;
    std::filesystem::remove(_path, ignored);
}

} // namespace korvell::testing
