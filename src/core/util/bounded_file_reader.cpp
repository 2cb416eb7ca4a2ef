/*
 * Reads a whole file into a string or byte container under a hard size limit and turns each
 * refusal into a FileReadResult with a readable message. Both read overloads use one readWhole
 * template, of which the build picks a POSIX or a stream version. Each version refuses folders and
 * other non-regular files, reads at most one byte past the limit to tell a file that is too long
 * from one that just fits, and fills the caller's container only at the end.
 */
#include "core/util/bounded_file_reader.h"

#include "core/util/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>


namespace korvell {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& path)
{
    return "\"" + BoundedFileReader::utf8(path) + "\"";
}

FileReadResult systemFailure(FileReadResult::Problem problem, const char* verb, const fs::path& path, int error)
{
    // With error 0 the message ends after the path, since a stream can fail without setting errno.
    return FileReadResult::failure(problem,
                                   std::string(verb) + " " + quoted(path) +
                                       (error != 0 ? std::string(": ") + std::strerror(error) : std::string()),
                                   BoundedFileReader::utf8(path), error);
}

FileReadResult tooLarge(const fs::path& path, std::uintmax_t size, const BoundedFileReader::Format& format)
{
    // Reading stops one byte past the limit, so the true length may be unknown; with maxSize 1000,
    // files of 1001 and 5000 bytes both give "more than 1000".
    const std::string length =
        size > format.maxSize ? "more than " + std::to_string(format.maxSize) : std::to_string(size);
    return FileReadResult::failure(FileReadResult::Problem::TooLarge,
                                   quoted(path) + " is " + length + " bytes long, far too large to be " +
                                       std::string(format.name),
                                   BoundedFileReader::utf8(path));
}

FileReadResult folder(const fs::path& path)
{
    return FileReadResult::failure(FileReadResult::Problem::IsFolder, "cannot read " + quoted(path) + ": it is a folder",
                                   BoundedFileReader::utf8(path));
}

FileReadResult notAFile(const fs::path& path)
{
    return FileReadResult::failure(FileReadResult::Problem::NotAFile,
                                   "cannot read " + quoted(path) + ": it is not a regular file",
                                   BoundedFileReader::utf8(path));
}

#if defined(KORVELL_POSIX_FILES)

template <typename Container>
FileReadResult readWhole(const fs::path& path, const BoundedFileReader::Format& format, Container& result)
{
    // Opened without waiting, so that a FIFO with no writer cannot block; only
    // then is the opened file (not the name, which may change meanwhile) checked.
    errno = 0;
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // programs started meanwhile from inheriting the descriptor.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return systemFailure(FileReadResult::Problem::CannotOpen, "cannot open", path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return systemFailure(FileReadResult::Problem::CannotRead, "cannot read", path, errno);
    if (S_ISDIR(status.st_mode))
        return folder(path);
    if (!S_ISREG(status.st_mode))
        return notAFile(path);
    // Turns an oversized file away before any buffer is allocated; the loop below tests the limit
    // again because the file can grow.
    if (static_cast<std::uintmax_t>(status.st_size) > format.maxSize)
        return tooLarge(path, static_cast<std::uintmax_t>(status.st_size), format);
    // A regular file never blocks, but reads are plainer without the flag.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    // The size is a hint only: the file may grow (or be a /proc file that
    // claims 0 bytes) while it is read.
    Container content(static_cast<std::size_t>(status.st_size), 0);
    // filled counts the bytes read, while content.size() is the room available; what lies between
    // them is zero padding until the final resize.
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > format.maxSize)
                return tooLarge(path, content.size(), format);
            // Doubles the room, with a minimum of 4096 and a ceiling of maxSize + 1. With maxSize
            // 10000 and a size hint of 0 it goes 4096, 8192, 10001, and filling that last byte
            // proves the file too long. Even a correct hint needs one growth, so that a further
            // read can report the end.
            content.resize(static_cast<std::size_t>(
                std::min<std::uintmax_t>(format.maxSize + 1, std::max<std::uintmax_t>(content.size() * 2, 4096))));
        }
        const ssize_t count = ::read(file.get(), content.data() + filled, content.size() - filled);
        if (count < 0) {
            // A signal arrived before any data, so nothing was counted and the same read is
            // repeated.
            if (errno == EINTR)
                continue;
            return systemFailure(FileReadResult::Problem::CannotRead, "cannot read", path, errno);
        }
        // Only 0 means the end of the file; a short read just continues the loop.
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    content.resize(filled);
    result = std::move(content);
    return FileReadResult::success();
}

#else

// Windows has no FIFOs or device nodes among ordinary names; its devices
// ("NUL", "COM1") are not regular files and are refused before opening.
template <typename Container>
FileReadResult readWhole(const fs::path& path, const BoundedFileReader::Format& format, Container& result)
{
    std::error_code error;
    // The error_code overload does not throw. A name whose status cannot be determined passes both
    // checks and is left to the open below.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status))
        return folder(path);
    if (!error && fs::exists(status) && !fs::is_regular_file(status))
        return notAFile(path);
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return systemFailure(FileReadResult::Problem::CannotOpen, "cannot open", path, errno);
    Container content;
    char buffer[65536];
    // Admits one byte past the limit and cuts the last request to fit: with maxSize 100000 the
    // first read asks for 65536 bytes, the second for 34465.
    while (in && content.size() <= format.maxSize) {
        in.read(buffer, static_cast<std::streamsize>(
                            std::min<std::uintmax_t>(sizeof buffer, format.maxSize + 1 - content.size())));
        // gcount is what really arrived, so the short last block is kept although it also ends the
        // loop.
        content.insert(content.end(), buffer, buffer + in.gcount());
    }
    // Reaching the end sets eof and fail but not bad, so a normal end is not taken for an error.
    if (in.bad())
        return systemFailure(FileReadResult::Problem::CannotRead, "cannot read", path, errno);
    if (content.size() > format.maxSize)
        return tooLarge(path, content.size(), format);
    result = std::move(content);
    return FileReadResult::success();
}

#endif

} // namespace

FileReadResult BoundedFileReader::read(const fs::path& path, const Format& format, std::string& content)
{
    return readWhole(path, format, content);
}

FileReadResult BoundedFileReader::read(const fs::path& path, const Format& format, Bytes& content)
{
    return readWhole(path, format, content);
}

std::string BoundedFileReader::utf8(const fs::path& path)
{
    // u8string returns char8_t text, which does not convert to std::string by itself, so its bytes
    // are copied over unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace korvell
