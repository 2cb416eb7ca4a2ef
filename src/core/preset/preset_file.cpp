#include "core/preset/preset_file.h"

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
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string describe(const fs::path& path)
{
    return "\"" + utf8(path) + "\"";
}

// The reason of the last failed C library file call, when it left one.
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

} // namespace

PresetResult PresetFile::read(const fs::path& path, Bytes& bytes)
{
    std::error_code error;
    if (fs::is_directory(path, error))
        return PresetResult::failure(PresetResult::Problem::IsFolder, "cannot read " + describe(path) + ": it is a folder",
                                     utf8(path));
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > kMaxSize)
        return PresetResult::failure(PresetResult::Problem::TooLarge,
                                     describe(path) + " is " + std::to_string(size) +
                                         " bytes long, far too large to be a preset",
                                     utf8(path));
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fileFailure(PresetResult::Problem::CannotOpen, "cannot open", path, errno);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return fileFailure(PresetResult::Problem::CannotRead, "cannot read", path, errno);
    return PresetResult::success();
}

PresetResult PresetFile::replace(const fs::path& path, const Bytes& bytes)
{
    const fs::path temporary = temporaryBeside(path);
    {
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, errno);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (out.fail()) {
            const int reason = errno;
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return fileFailure(PresetResult::Problem::CannotWrite, "cannot write", path, reason);
        }
    }
    std::error_code error;
    fs::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return PresetResult::failure(PresetResult::Problem::CannotWrite,
                                     "cannot write " + describe(path) + ": " + error.message(), utf8(path),
                                     error.category() == std::generic_category() ||
                                             error.category() == std::system_category()
                                         ? error.value()
                                         : 0);
    }
    return PresetResult::success();
}

} // namespace korvell
