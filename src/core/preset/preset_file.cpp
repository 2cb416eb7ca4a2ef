#include "core/preset/preset_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#define KORVELL_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korvell {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string describe(const fs::path& path)
{
    return "\"" + utf8(path) + "\"";
}

std::string lastReason(int error)
{
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// A file operation on path that failed with the errno value error (0: unknown).
PresetResult fileFailure(PresetResult::Problem problem, const char* verb, const fs::path& path, int error)
{
    return PresetResult::failure(problem, std::string(verb) + " " + describe(path) + lastReason(error), utf8(path),
                                 error);
}

PresetResult tooLarge(const fs::path& path, std::uintmax_t size, std::uintmax_t maxSize)
{
    const std::string length = size > maxSize ? "more than " + std::to_string(maxSize) : std::to_string(size);
    return PresetResult::failure(PresetResult::Problem::TooLarge,
                                 describe(path) + " is " + length + " bytes long, far too large to be a preset",
                                 utf8(path));
}

PresetResult folder(const fs::path& path)
{
    return PresetResult::failure(PresetResult::Problem::IsFolder, "cannot read " + describe(path) + ": it is a folder",
                                 utf8(path));
}

PresetResult notAFile(const fs::path& path)
{
    return PresetResult::failure(PresetResult::Problem::NotAFile,
                                 "cannot read " + describe(path) + ": it is not a regular file", utf8(path));
}

fs::path temporaryBeside(const fs::path& path)
{
    static unsigned counter = 0;
    unsigned suffix = ++counter;
    try {
        std::random_device random;
        suffix ^= std::uniform_int_distribution<unsigned>(0, 0xFFFFFF)(random);
    } catch (const std::exception&) {
        // No entropy source: the counter alone keeps names apart within this process.
    }
    suffix &= 0xFFFFFF;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06x", suffix);
    fs::path temporary = path;
    temporary += std::string(".") + hex + ".tmp";
    return temporary;
}

// The file a chain of symbolic links ends at (path itself when it is no link).
// Saving through a link must update the file it points to and keep the link.
fs::path finalTarget(const fs::path& path)
{
    constexpr int kMaxHops = 40; // the usual system limit on nested links
    fs::path target = path;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error)) || error)
            break;
        const fs::path link = fs::read_symlink(target, error);
        if (error)
            break;
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return target;
}

#if defined(KORVELL_POSIX_FILES)

class Descriptor {
  public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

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

bool writeAll(int fd, const Bytes& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

// Makes the rename itself durable. Not every file system can sync a folder;
// the file's own data is already on disk by then, so a failure here is not one
// of the save.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

#endif

} // namespace

PresetResult PresetFile::read(const fs::path& path, Bytes& bytes, std::uintmax_t maxSize)
{
#if defined(KORVELL_POSIX_FILES)
    // Opened without waiting, so that a FIFO with no writer cannot block; only
    // then is the opened file (not the name, which may change meanwhile) checked.
    errno = 0;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return fileFailure(PresetResult::Problem::CannotOpen, "cannot open", path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return fileFailure(PresetResult::Problem::CannotRead, "cannot read", path, errno);
    if (S_ISDIR(status.st_mode))
        return folder(path);
    if (!S_ISREG(status.st_mode))
        return notAFile(path);
    if (static_cast<std::uintmax_t>(status.st_size) > maxSize)
        return tooLarge(path, static_cast<std::uintmax_t>(status.st_size), maxSize);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    // The file may grow while it is read: never more than maxSize + 1 bytes.
    Bytes content(static_cast<std::size_t>(status.st_size));
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > maxSize)
                return tooLarge(path, content.size(), maxSize);
            content.resize(static_cast<std::size_t>(
                std::min<std::uintmax_t>(maxSize + 1, std::max<std::uintmax_t>(content.size() * 2, 4096))));
        }
        const ssize_t count = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fileFailure(PresetResult::Problem::CannotRead, "cannot read", path, errno);
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    content.resize(filled);
    bytes = std::move(content);
    return PresetResult::success();
#else
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        return folder(path);
    if (!error && fs::exists(status) && !fs::is_regular_file(status))
        return notAFile(path);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fileFailure(PresetResult::Problem::CannotOpen, "cannot open", path, errno);
    Bytes content;
    char buffer[4096];
    while (in && content.size() <= maxSize) {
        in.read(buffer, sizeof buffer);
        content.insert(content.end(), buffer, buffer + in.gcount());
    }
    if (in.bad())
        return fileFailure(PresetResult::Problem::CannotRead, "cannot read", path, errno);
    if (content.size() > maxSize)
        return tooLarge(path, content.size(), maxSize);
    bytes = std::move(content);
    return PresetResult::success();
#endif
}

PresetResult PresetFile::replace(const fs::path& path, const Bytes& bytes)
{
    const fs::path target = finalTarget(path);
    const fs::path temporary = temporaryBeside(target);
    const auto fail = [&](int error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, error);
    };

#if defined(KORVELL_POSIX_FILES)
    struct stat previous {};
    const bool replacing = ::stat(target.c_str(), &previous) == 0 && S_ISREG(previous.st_mode);
    errno = 0;
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, errno);
    // The new file keeps the old one's permissions (a private preset stays private),
    // set before any byte is in it.
    if (replacing && ::fchmod(file.get(), previous.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        return fail(errno);
    if (!file.close())
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    syncFolder(target.parent_path());
    return PresetResult::success();
#else
    std::error_code error;
    const fs::file_status previous = fs::status(target, error);
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, errno);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail())
            return fail(errno);
    }
    if (!error && fs::is_regular_file(previous))
        fs::permissions(temporary, previous.permissions(), error);
    fs::rename(temporary, target, error);
    if (error)
        return fail(error.category() == std::generic_category() || error.category() == std::system_category()
                        ? error.value()
                        : 0);
    return PresetResult::success();
#endif
}

} // namespace korvell
