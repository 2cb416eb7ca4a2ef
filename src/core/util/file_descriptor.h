#pragma once

// POSIX file handling where the system has it: KORVELL_POSIX_FILES is defined
// there, with the system's file headers and FileDescriptor; elsewhere (Windows)
// the callers use the standard library's files alone.
#if defined(__unix__) || defined(__APPLE__)
#define KORVELL_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvell {

// Owns an open file descriptor: closed when it goes, or earlier by close().
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return _fd; }
    // Closes now; false (errno set) when the close reports a failed write.
    bool close()
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int _fd;
};

} // namespace korvell
#endif
