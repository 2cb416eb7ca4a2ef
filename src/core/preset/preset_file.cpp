#include "core/preset/preset_file.h"

#include "core/util/bounded_file_reader.h"
#include "core/util/file_descriptor.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>


namespace korvell {

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path)
{
    return BoundedFileReader::utf8(path);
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

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    return "";
}

#endif

PresetResult asPresetResult(const FileReadResult& read)
{
    using From = FileReadResult::Problem;
    using To = PresetResult::Problem;
    if (read)
        return PresetResult::success();
    To problem = To::CannotRead;
    switch (read.problem) {
    case From::IsFolder:
        problem = To::IsFolder;
        break;
    case From::NotAFile:
        problem = To::NotAFile;
        break;
    case From::TooLarge:
        problem = To::TooLarge;
        break;
    case From::CannotOpen:
        problem = To::CannotOpen;
        break;
    case From::CannotRead:
    case From::None:
        break;
    }
    return PresetResult::failure(problem, read.error, read.path, read.systemError);
}

// kind: "a character device", "a folder"...; empty when it has no name.
PresetResult notARegularFile(const fs::path& path, const std::string& kind)
{
    const std::string what = kind == "a folder" ? "it is a folder"
                             : kind.empty()     ? "it is not a regular file"
                                                : "it is " + kind + ", not a regular file";
    return PresetResult::failure(PresetResult::Problem::CannotWrite, "cannot write " + describe(path) + ": " + what,
                                 utf8(path));
}

std::string brokenLinks(const fs::path& path, std::uintmax_t links)
{
    const std::uintmax_t others = links - 1;
    return "replaced " + describe(path) + ", which had " + std::to_string(links) + " hard links: " +
           (others == 1 ? "the other name still holds" : "the other " + std::to_string(others) + " names still hold") +
           " the previous content";
}

// A temporary file of ours ("NAME.1a2b3c.tmp") that a save killed half way
// left behind. One younger than this may belong to a save still running.
constexpr auto kStaleAfter = std::chrono::minutes(1);

bool isTemporaryOf(const std::string& name, const std::string& target)
{
    constexpr std::size_t kHexDigits = 6;
    if (name.size() != target.size() + 1 + kHexDigits + 4 || name.compare(0, target.size(), target) != 0 ||
        name[target.size()] != '.' || name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    for (std::size_t i = target.size() + 1; i < target.size() + 1 + kHexDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void removeStaleTemporaries(const fs::path& target)
{
    const std::u8string ownName = target.filename().u8string();
    const std::string own(ownName.begin(), ownName.end());
    if (own.empty())
        return;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    const auto now = fs::file_time_type::clock::now();
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::u8string nameText = entries->path().filename().u8string();
        if (!isTemporaryOf(std::string(nameText.begin(), nameText.end()), own))
            continue;
        std::error_code ignored;
        if (!fs::is_regular_file(fs::symlink_status(entries->path(), ignored)))
            continue;
        const auto written = fs::last_write_time(entries->path(), ignored);
        if (ignored || now - written < kStaleAfter)
            continue;
#if defined(KORVELL_POSIX_FILES)
        // Only what we could have written: another user's file is not ours to remove.
        struct stat status {};
        if (::lstat(entries->path().c_str(), &status) != 0 || status.st_uid != ::geteuid())
            continue;
#endif
        fs::remove(entries->path(), ignored);
    }
}

} // namespace

PresetResult PresetFile::read(const fs::path& path, Bytes& bytes, std::uintmax_t maxSize)
{
    return asPresetResult(BoundedFileReader::read(path, {"a preset", maxSize}, bytes));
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
    removeStaleTemporaries(target);

#if defined(KORVELL_POSIX_FILES)
    struct stat previous {};
    const bool exists = ::stat(target.c_str(), &previous) == 0;
    // Renaming over a device node or a FIFO would destroy it (as root, a disk).
    if (exists && !S_ISREG(previous.st_mode))
        return notARegularFile(path, kindOf(previous.st_mode));
    errno = 0;
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, errno);
    if (exists) {
        // The new file keeps the old one's owner where the system lets us (the
        // group alone, when only that is allowed) and its permissions (a private
        // preset stays private), all set before any byte is in it. The owner
        // comes first: changing it may clear the set-ID bits.
        if ((previous.st_uid != ::geteuid() || previous.st_gid != ::getegid()) &&
            ::fchown(file.get(), previous.st_uid, previous.st_gid) != 0)
            (void)::fchown(file.get(), static_cast<uid_t>(-1), previous.st_gid);
        if (::fchmod(file.get(), previous.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        return fail(errno);
    if (!file.close())
        return fail(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno);
    syncFolder(target.parent_path());
    PresetResult result = PresetResult::success();
    if (exists && previous.st_nlink > 1)
        result.notice = brokenLinks(path, static_cast<std::uintmax_t>(previous.st_nlink));
    return result;
#else
    std::error_code error;
    const fs::file_status previous = fs::status(target, error);
    if (!error && fs::exists(previous) && !fs::is_regular_file(previous))
        return notARegularFile(path, fs::is_directory(previous) ? "a folder" : "");
    std::error_code linkError;
    const std::uintmax_t links = !error && fs::exists(previous) ? fs::hard_link_count(target, linkError) : 1;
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
    PresetResult result = PresetResult::success();
    if (!linkError && links > 1)
        result.notice = brokenLinks(path, links);
    return result;
#endif
}

} // namespace korvell
