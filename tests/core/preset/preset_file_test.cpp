#include "core/preset/preset_file.h"
#include "support/core/preset_fixture.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

// This program stands between the preset code and the C library for fsync and
// rename, so that a test can see in which order a save makes its data durable.
// Every call goes on to the real function.
namespace {

std::mutex journalLock;
std::vector<std::string> journal;
bool journalOpen = false;

std::string pathOfDescriptor(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(length));
}

void note(const std::string& line)
{
    const std::lock_guard lock(journalLock);
    if (journalOpen)
        journal.push_back(line);
}

} // namespace

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    note("fsync " + pathOfDescriptor(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    using Real = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    note(std::string("rename ") + from + " -> " + to);
    return result;
}
#endif

namespace korvell::preset_test {
namespace {

namespace fs = std::filesystem;

using PresetFileTest = PresetTest;

#if defined(__linux__)
// A crash or a power cut right after the save must find either the old file or
// the whole new one: the new bytes reach the disk before the rename makes them
// the preset, and the folder after it, so the rename itself survives.
TEST_F(PresetFileTest, SaveFlushesTheDataBeforeTheRenameAndTheFolderAfterIt)
{
    const fs::path target = fs::canonical(_folder) / "durable.tuner";
    write(target, Bytes{1, 2, 3});
    {
        const std::lock_guard lock(journalLock);
        journal.clear();
        journalOpen = true;
    }
    const PresetResult result = PresetFile::replace(target, Bytes(500, 7));
    std::vector<std::string> seen;
    {
        const std::lock_guard lock(journalLock);
        journalOpen = false;
        seen = journal;
    }
    ASSERT_TRUE(result) << result.error;
    ASSERT_EQ(read(target), Bytes(500, 7));

    std::string all;
    for (const std::string& line : seen)
        all += line + "\n";
    ASSERT_EQ(seen.size(), 3u) << all;
    // The temporary file is flushed, renamed over the target, then the folder is flushed.
    EXPECT_EQ(seen[0].rfind("fsync " + target.parent_path().string() + "/", 0), 0u) << all;
    EXPECT_NE(seen[0], "fsync " + target.string()) << "the old file was flushed instead of the new one\n" << all;
    EXPECT_EQ(seen[1], "rename " + seen[0].substr(6) + " -> " + target.string()) << all;
    EXPECT_EQ(seen[2], "fsync " + target.parent_path().string()) << all;
}

// A file that says it is empty and yet gives bytes (as /proc files do) must meet
// the same cap as one that says its size: the cap counts what is read.
TEST_F(PresetFileTest, TheSizeCapCountsTheBytesReadNotTheSizeTheFileClaims)
{
    const fs::path growing = "/proc/self/maps";
    ASSERT_EQ(fs::file_size(growing), 0u) << "this check needs a file that claims to be empty";
    Bytes bytes{9};
    const PresetResult capped = PresetFile::read(growing, bytes, 64);
    EXPECT_FALSE(capped);
    EXPECT_NE(capped.error.find("too large"), std::string::npos) << capped.error;
    EXPECT_EQ(bytes, Bytes{9}) << "a refused read hands back nothing";

    const PresetResult whole = PresetFile::read(growing, bytes, PresetFile::kMaxSize);
    ASSERT_TRUE(whole) << whole.error;
    EXPECT_GT(bytes.size(), 64u);
}
#endif

} // namespace
} // namespace korvell::preset_test
