/*
 * Checks how the core reads files: whole files within a size cap, and a clear error for a missing
 * path, a folder, an oversized file, a device or a pipe. A table wraps the bounded reader and four
 * format readers in one call shape, so the same refusals can be demanded of each of them. The
 * tests work in a temporary folder of their own, which is made before and removed after each run.
 */
#include "core/measurement/filter_list.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/target_curve.h"
#include "core/preset/preset_file.h"
#include "core/util/bounded_file_reader.h"
#include "support/core/unblocked_read.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace korvell {
namespace {

namespace fs = std::filesystem;

// The folder carries the test's name, so tests of this class running side by side do not delete
// each other's files.
class BoundedFileReaderTest : public testing::Test {
  protected:
    void SetUp() override
    {
        _folder = fs::temp_directory_path() /
                  ("korvell-reader-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted earlier run may have left; remove_all accepts a folder that does
        // not exist.
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }

    fs::path file(const std::string& name, const std::string& text) const
    {
        const fs::path path = _folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed out. Binary mode keeps "\n" from being translated on platforms
        // that do so.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    fs::path _folder;
};

// Every file reader of the core, as the console and the tool call it: ok and
// the error it gives.
struct Reader {
    const char* name;
    const char* format; // as the size cap's message names it
    std::uintmax_t cap;
    // Reduces the different result types to a success flag and an error text, which is as much as
    // the shared tests need.
    std::function<std::pair<bool, std::string>(const fs::path&)> read;
};

const std::vector<Reader>& readers()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Reader> all{
        {"bounded reader", "a test file", 1000,
         [](const fs::path& path) {
             std::string text;
             // The name and cap passed here must match the format and cap of this entry, since the
             // size test builds its file and expected message from those.
             const FileReadResult read = BoundedFileReader::read(path, {"a test file", 1000}, text);
             return std::pair{read.ok, read.error};
         }},
        {"preset", "a preset", PresetFile::kMaxSize,
         [](const fs::path& path) {
             Bytes bytes;
             const PresetResult read = PresetFile::read(path, bytes);
             return std::pair{read.ok, read.error};
         }},
        {"measurement", "a measurement", MeasurementParser::kFileFormat.maxSize,
         [](const fs::path& path) {
             const MeasurementParseResult read = MeasurementParser::parseFile(path);
             return std::pair{read.ok, read.error};
         }},
        {"target", "a target curve", TargetCurve::kFileFormat.maxSize,
         [](const fs::path& path) {
             TargetCurve target;
             const MeasurementParseResult read = TargetCurve::parseFile(path, target);
             return std::pair{read.ok, read.error};
         }},
        {"filter list", "a filter list", FilterList::kFileFormat.maxSize,
         [](const fs::path& path) {
             const FilterListImport read = FilterList::parseFile(path);
             return std::pair{read.ok, read.error};
         }},
    };
    return all;
}

TEST_F(BoundedFileReaderTest, ReadsAWholeFileAndSaysWhyOneCannotBeRead)
{
    std::string text = "keep me";
    const FileReadResult read = BoundedFileReader::read(file("a.txt", "line 1\nline 2\n"), {"a test file", 100}, text);
    // The assertion relies on the result converting to bool, true for a successful read. The old
    // content of text must be replaced, not added to.
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(text, "line 1\nline 2\n");

    text = "keep me";
    const FileReadResult missing = BoundedFileReader::read(_folder / "none.txt", {"a test file", 100}, text);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.problem, FileReadResult::Problem::CannotOpen);
    EXPECT_NE(missing.error.find("cannot open \"" + BoundedFileReader::utf8(_folder / "none.txt") + "\""),
              std::string::npos)
        << missing.error;
    EXPECT_EQ(text, "keep me") << "a failed read hands back nothing";

    // A folder is reported as its own problem, apart from a path that cannot be opened.
    const FileReadResult folder = BoundedFileReader::read(_folder, {"a test file", 100}, text);
    EXPECT_EQ(folder.problem, FileReadResult::Problem::IsFolder) << folder.error;
}

// A file one byte over the cap is refused without being read (it is sparse:
// the check is on its size), naming the format, not some other one.
TEST_F(BoundedFileReaderTest, TheCapsMessageNamesTheFormat)
{
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        // Opening for writing empties the file of the previous round, so each reader starts from
        // size zero.
        const fs::path path = file("large", "");
        // One byte over is the smallest size that must be refused: 1001 bytes for the plain reader
        // with its cap of 1000.
        fs::resize_file(path, reader.cap + 1);
        const auto [ok, error] = reader.read(path);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(std::string("far too large to be ") + reader.format), std::string::npos) << error;
        fs::resize_file(path, 0);
    }
}

#if defined(__unix__)
// /dev/zero would feed bytes until memory runs out, a FIFO with no writer
// would block the opening forever: both are refused at once.
TEST_F(BoundedFileReaderTest, EveryReaderRefusesADeviceAndAFifoWithoutBlocking)
{
    const fs::path fifo = _folder / "pipe";
    // Asserted, because without the pipe the readers would fail on a missing path and the test
    // would no longer be about pipes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const Reader& reader : readers()) {
        SCOPED_TRACE(reader.name);
        for (const fs::path& path : {fs::path("/dev/zero"), fifo}) {
            // Starts as a success, so a read that never stored its result cannot be mistaken for a
            // refusal.
            std::pair<bool, std::string> result{true, {}};
            EXPECT_TRUE(test_support::finishesWithoutBlocking(fifo, [&] { result = reader.read(path); }))
                << path << " blocked";
            EXPECT_FALSE(result.first) << path;
            // The wording is checked as well, so a failure for another reason, such as the size
            // cap or a parse error, does not count.
            EXPECT_NE(result.second.find("not a regular file"), std::string::npos) << result.second;
        }
    }
}
#endif

} // namespace
} // namespace korvell
