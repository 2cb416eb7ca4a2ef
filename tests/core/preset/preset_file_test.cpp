#include "core/preset/preset_file.h"
#include "support/core/preset_fixture.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <cstdio>
#include <dlfcn.h>
#include <chrono>
#include <mutex>
#include <sys/stat.h>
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

// A save killed half way leaves its temporary file: the next save of the same
// file removes it, and nothing that is not one of ours or may belong to a save
// still running.
TEST_F(PresetFileTest, ASaveRemovesStaleTemporariesOfItsOwnNaming)
{
    const auto made = [&](const std::string& name, bool old) {
        write(file(name), Bytes{1});
        if (old)
            fs::last_write_time(file(name), fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    made("mine.tuner", true);
    made("mine.tuner.0a1b2c.tmp", true);
    made("mine.tuner.ffffff.tmp", true);
    const std::vector<std::string> kept{
        "mine.tuner.0a1b2d.tmp", // written a moment ago: a save may still be running
        "mine.tuner.0A1B2C.tmp", // not how we name them
        "mine.tuner.0a1b2.tmp",  "mine.tuner.0a1b2c.tmp.bak", "other.tuner.0a1b2c.tmp", "mine.tuner.0a1b2g.tmp",
    };
    for (const std::string& name : kept)
        made(name, name != "mine.tuner.0a1b2d.tmp");
    fs::create_directories(file("mine.tuner.abcdef.tmp")); // a folder is never removed
    fs::last_write_time(file("mine.tuner.abcdef.tmp"), fs::file_time_type::clock::now() - std::chrono::hours(2));

    ASSERT_TRUE(PresetFile::replace(file("mine.tuner"), Bytes{7, 7}));
    EXPECT_FALSE(fs::exists(file("mine.tuner.0a1b2c.tmp")));
    EXPECT_FALSE(fs::exists(file("mine.tuner.ffffff.tmp")));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(file(name))) << name;
    EXPECT_TRUE(fs::is_directory(file("mine.tuner.abcdef.tmp")));
    EXPECT_EQ(read(file("mine.tuner")), (Bytes{7, 7}));
}

// A file replaced by its owner's administrator stays its owner's (a chown needs root).
TEST_F(PresetFileTest, AReplacedFileKeepsItsOwnerAndItsHardLinksAreReported)
{
    const fs::path target = file("shared.tuner");
    write(target, Bytes{1, 2, 3});
    fs::create_hard_link(target, file("elsewhere.tuner"));
    fs::create_hard_link(target, file("third.tuner"));
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);

    const PresetResult replaced = PresetFile::replace(target, Bytes{9});
    ASSERT_TRUE(replaced) << replaced.error;
    EXPECT_EQ(replaced.notice, "replaced \"" + target.string() +
                                   "\", which had 3 hard links: the other 2 names still hold the previous content");
    EXPECT_EQ(read(file("elsewhere.tuner")), (Bytes{1, 2, 3}));
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, root ? 4321u : ::geteuid());
    EXPECT_EQ(status.st_gid, root ? 4322u : ::getegid());

    const PresetResult again = PresetFile::replace(target, Bytes{8});
    ASSERT_TRUE(again) << again.error;
    EXPECT_TRUE(again.notice.empty()) << again.notice;
}
#endif

} // namespace
} // namespace korvell::preset_test
