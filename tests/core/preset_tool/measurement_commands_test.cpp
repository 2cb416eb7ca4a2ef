/*
 * Drives the fit and filters commands through runPresetTool inside the test process, with files
 * made in the fixture's folder. A test writes a preset and a text file, runs a command on them,
 * then checks the exit code, the messages and the preset decoded from disk. Measurements are
 * computed from known filters, so that the right answer of a fit is known beforehand. The refusal
 * tests also check that the output path was not created, or that what stood there is still the
 * same kind of node.
 */
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/filter_list.h"
#include "core/measurement/output_response.h"
#include "core/preset/preset_codec.h"
#include "core/preset/preset_file.h"
#include "preset_tool.h"
#include "support/core/preset_fixture.h"
#include "support/core/unblocked_read.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace korvell::preset_test {
namespace {

namespace fs = std::filesystem;

// What one run gave back: the exit code and the full text of both streams, kept apart so that a
// test can tell results from messages.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

class MeasurementCommandsTest : public PresetTest {
  protected:
    // Calls the tool as a function with string streams in place of the standard ones, so no
    // process is started and a crash in the tool ends the test program too.
    static ToolRun run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = runPresetTool(args, out, err);
        return {code, out.str(), err.str()};
    }

    // Encodes the content and stores it through PresetFile::replace, the same path a save takes.
    // The expectation inside reports a failed setup here, but does not stop the test that called
    // it.
    std::string presetFile(const std::string& name, const PresetContent& content = distinctContent(6))
    {
        const fs::path path = file(name);
        EXPECT_TRUE(PresetFile::replace(path, PresetCodec::encode(content)));
        return path.string();
    }

    std::string textFile(const std::string& name, const std::string& text)
    {
        const fs::path path = file(name);
        // Binary mode keeps the line ends as given on every platform. The unnamed stream is
        // destroyed at the end of this statement, which flushes and closes the file before its
        // path is handed to the tool.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The measurement file of a speaker made of these peaking filters, at 82 dB,
    // 300 points from 20 Hz to 20 kHz.
    static std::string measuredText(const std::vector<BandSetting>& made)
    {
        // The points are spaced evenly on a logarithmic scale: the exponent runs from 0 to 1, so
        // the first is 20 * 1000^0 = 20 Hz and the last 20 * 1000^1 = 20000 Hz.
        std::vector<double> frequencies;
        for (int i = 0; i < 300; ++i)
            frequencies.push_back(20.0 * std::pow(1000.0, i / 299.0));
        const std::vector<Complex> response = OutputResponse::bands(made, frequencies);
        std::string text = "frequency,spl\n";
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            char line[64];
            // The magnitude of the response becomes decibels by 20 * log10 and is added to the 82
            // dB level, so a band of +6 dB reads about 88 at its centre. Five decimals keep the
            // rounding far below the limits the fit tests check.
            std::snprintf(line, sizeof line, "%.5f,%.5f\n", frequencies[i],
                          82.0 + 20.0 * std::log10(std::abs(response[i])));
            text += line;
        }
        return text;
    }

    // Returns decoded content and hides the fixture's read, which returns raw bytes. A test in
    // this class that wants the bytes has to write PresetTest::read.
    static PresetContent read(const std::string& path)
    {
        Bytes bytes;
        EXPECT_TRUE(PresetFile::read(path, bytes));
        std::array<ModeModel, kModeCount> defaults{};
        return PresetCodec::decode(bytes, defaults).content;
    }
};

TEST_F(MeasurementCommandsTest, AFilterListGoesInAndComesBackOut)
{
    // The sample has distinct values in its fields, so a command that touched the wrong mode or
    // output would show up in the comparison with the original below.
    const std::string in = presetFile("in.tuner");
    const std::string list = textFile("list.txt", "Preamp: 0 dB\n"
                                                  "Filter 1: ON PK Fc 45 Hz Gain -7.5 dB Q 3.0\n"
                                                  "Filter 2: ON PK Fc 3150 Hz Gain 2.0 dB Q 0.8\n");
    const std::string out = file("out.tuner").string();
    // The preamp is not a band: reported, and nothing written without acceptance.
    const ToolRun refused = run({"filters", "import", list, in, out, "--output", "3L", "--mode", "2"});
    // Exit code 1 is for files whose content is refused. The message names the line of the list,
    // so the reader can find what would be lost.
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("line 1: preamp"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(out));

    const ToolRun accepted = run({"filters", "import", list, in, out, "--output", "3L", "--mode", "2", "--accept-partial"});
    ASSERT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_NE(accepted.out.find("2 bands on output 3L of MODE 2"), std::string::npos) << accepted.out;
    const PresetContent written = read(out);
    const std::vector<BandSetting> expected = {{45.0, -7.5, 3.0}, {3150.0, 2.0, 0.8}};
    // Outputs count left and right in pairs, so 3L is the fifth output and index 4 here. Modes
    // count from 1 on the command line and from 0 in the array, so MODE 2 is modes[1].
    EXPECT_EQ(OutputResponse::activeBands(written.modes[1].equalizers[4]), expected);
    // Everything else is as it was.
    PresetContent rest = written;
    const PresetContent original = read(in);
    // Putting the original equalizer back should leave no difference at all. This compares the
    // whole content without listing its fields, so a field added later is covered too.
    rest.modes[1].equalizers[4] = original.modes[1].equalizers[4];
    EXPECT_EQ(rest, original);

    // The same output is now given by number: 5 and 3L both mean index 4. Export must then print
    // exactly the text FilterList::write makes of the two bands, without the preamp.
    const ToolRun exported = run({"filters", "export", out, "--output", "5", "--mode", "2"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, FilterList::write(expected));
}

TEST_F(MeasurementCommandsTest, TheFitWritesBandsThatBringTheMeasurementToTheTarget)
{
    // A speaker made of known peaking filters.
    const std::vector<BandSetting> made = {{90.0, 6.0, 2.0}, {700.0, -5.0, 1.5}, {4200.0, 4.0, 3.0}};
    // The inverse of these filters needs cuts of 6 and 4 dB and a boost of 5 dB, which the
    // --max-boost 6 given below leaves room for.
    const std::string text = measuredText(made);
    PresetContent flat;
    flat.version = 6;
    const std::string in = presetFile("flat.tuner", flat);
    const std::string out = file("fitted.tuner").string();
    const ToolRun fitted = run({"fit", "--output", "2", "--measurement", textFile("m.csv", text), "--range", "30",
                                "16000", "--max-boost", "6", "--smoothing", "0", in, out});
    ASSERT_EQ(fitted.code, 0) << fitted.err;
    const nlohmann::json json = nlohmann::json::parse(fitted.out);
    // Output 2 is reported by its name, 1R, and is index 1 in the file. No --mode is given here,
    // and the bands are looked for in modes[0].
    EXPECT_EQ(json["output"], "1R");
    // The lower bound before the fit shows that there was an error to correct. Without it, a
    // measurement read as flat would pass the check after the fit as well.
    EXPECT_GT(json["rms_before_db"].get<double>(), 2.0);
    EXPECT_LT(json["rms_after_db"].get<double>(), 0.6);
    std::vector<BandSetting> reported;
    for (const auto& band : json["bands"])
        reported.push_back({band["frequency_hz"].get<double>(), band["gain_db"].get<double>(), band["q"].get<double>()});
    // An empty list would let the loop below pass without checking a band.
    ASSERT_FALSE(reported.empty());
    for (const BandSetting& band : reported)
        EXPECT_TRUE(DspBandLimits::fits(band)) << band.frequency << " " << band.gain << " " << band.q;
    // The bands in the report must be the ones stored in the file, after any rounding to what the
    // file can hold, not the unrounded values the fit worked with.
    EXPECT_EQ(OutputResponse::activeBands(read(out).modes[0].equalizers[1]), reported);
}

TEST_F(MeasurementCommandsTest, AllowedToLowerTheLevelACutsOnlyFitFillsADip)
{
    // A flat speaker with one broad 8 dB dip: cuts only can meet it only by
    // lowering everything else.
    const std::vector<BandSetting> made = {{600.0, -8.0, 1.0}};
    const std::string text = measuredText(made);
    PresetContent flat;
    flat.version = 6;
    const std::string in = presetFile("flat.tuner", flat);
    const std::string measurement = textFile("dip.csv", text);
    // Both runs differ only in the extra options, which go before the two file names. They write
    // the same output path, so the second run replaces the result of the first; only the printed
    // reports are compared.
    const auto fitWith = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"fit", "--output", "1", "--measurement", measurement, "--range", "30", "16000"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(in);
        args.push_back(file("fitted.tuner").string());
        const ToolRun fitted = run(args);
        EXPECT_EQ(fitted.code, 0) << fitted.err;
        return nlohmann::json::parse(fitted.out);
    };
    const nlohmann::json kept = fitWith({});
    const nlohmann::json lowered = fitWith({"--max-level-drop", "12"});
    // Kept at its level, the fit cannot fill the dip and a large error remains. Allowed to drop by
    // up to 12 dB, it can bring the rest down towards the bottom of the 8 dB dip, so the target
    // must fall by more than 6 dB and the error to less than half.
    EXPECT_GT(kept["rms_after_db"].get<double>(), 1.5);
    EXPECT_LT(lowered["rms_after_db"].get<double>(), 1.0);
    EXPECT_LT(lowered["rms_after_db"].get<double>(), 0.5 * kept["rms_after_db"].get<double>()) << kept << lowered;
    EXPECT_LT(lowered["target_level_db"].get<double>(), kept["target_level_db"].get<double>() - 6.0);
    // The better result must come from the lower target alone: a band with positive gain would
    // mean the dip was filled by boosting.
    for (const auto& band : lowered["bands"])
        EXPECT_LE(band["gain_db"].get<double>(), 0.0);
}

TEST_F(MeasurementCommandsTest, BadCommandsAndFilesWriteNothing)
{
    const std::string in = presetFile("in.tuner");
    // A flat measurement the tool accepts, so that the cases using it fail for the reason they
    // name and not because of the measurement.
    const std::string good = textFile("good.txt", "20 80\n50 80\n100 80\n200 80\n500 80\n1000 80\n2000 80\n"
                                                  "5000 80\n10000 80\n20000 80\n");
    // The frequency goes back from 50 to 40 on the third line, which is the line number the
    // message must give.
    const std::string falling = textFile("falling.txt", "20 80\n50 80\n40 80\n");
    // A double ends near 1.8e308, so 1e309 has no finite value. It stands on the fourth line, and
    // the same file serves as a measurement and as a target.
    const std::string huge = textFile("huge.txt", "20 80\n50 80\n100 80\n200 1e309\n");
    const std::string out = file("out.tuner").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Code 2 is for a command line that cannot be understood or holds a value outside its range,
    // code 1 for a file that is missing or has content that cannot be used. A new case should
    // follow the same split.
    const std::vector<Case> cases = {
        {{"fit", "--output", "1", in, out}, 2, "usage"},
        {{"fit", "--output", "1", "--measurement", falling, in, out}, 1, "line 3: frequencies must rise"},
        {{"fit", "--output", "17", "--measurement", good, in, out}, 2, "--output"},
        {{"fit", "--output", "1", "--measurement", good, "--bands", "37", in, out}, 2, "--bands"},
        {{"fit", "--output", "1", "--measurement", good, "--max-boost", "7", in, out}, 2, "--max-boost"},
        {{"fit", "--output", "1", "--measurement", good, "--max-level-drop", "25", in, out}, 2, "--max-level-drop takes 0..24"},
        {{"fit", "--output", "1", "--measurement", good, "--max-level-drop", "-1", in, out}, 2, "--max-level-drop"},
        {{"fit", "--output", "1", "--measurement", good, "--max-level-drop", "lots", in, out}, 2, "--max-level-drop"},
        {{"fit", "--output", "1", "--measurement", good, "--smoothing", "5", in, out}, 2, "--smoothing"},
        {{"fit", "--output", "1", "--measurement", good, "--range", "500", "100", in, out}, 2, "--range"},
        {{"fit", "--output", "1", "--measurement", good, "--range", "500"}, 2, "usage"},
        {{"fit", "--output", "1", "--measurement", good, file("none.tuner").string(), out}, 1, "none.tuner"},
        {{"filters", "import", good, in, out, "--output", "1"}, 1, "no \"Filter\" lines"},
        {{"filters", "export", in}, 2, "usage"},
        {{"filters", "merge", in}, 2, "usage"},
        // Beyond a double's range: named, never read as 0 or infinity.
        {{"fit", "--output", "1", "--measurement", good, "--max-boost", "1e309", in, out}, 2, "not \"1e309\""},
        {{"fit", "--output", "1", "--measurement", good, "--range", "1e-400", "100", in, out}, 2, "not \"1e-400\""},
        {{"fit", "--output", "1", "--measurement", huge, in, out}, 1, "line 4: the number \"1e309\" is out of range"},
        {{"fit", "--output", "1", "--measurement", good, "--target", huge, in, out}, 1,
         "line 4: the number \"1e309\" is out of range"},
    };
    for (const Case& c : cases) {
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0] << " " << c.message << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The cases share one output path and nothing removes it in between, so a case that wrote
        // the file would make the later ones fail as well. The first failure is the one to look
        // at.
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
}

// A target spanning 5e-324 Hz to 1e308 Hz once interpolated to NaN and the
// fit blamed the (valid) measurement: it is a valid target.
TEST_F(MeasurementCommandsTest, ATargetSpanningTheRangeOfNumbersFits)
{
    const std::string in = presetFile("in.tuner");
    const std::string measured = textFile("measured.txt", measuredText({{1000.0, 6.0, 2.0}}));
    // 5e-324 is the smallest positive double and 1e308 is close to the largest. Their ratio, about
    // 2e631, overflows to infinity, so interpolation must not divide one by the other.
    const std::string target = textFile("target.csv", "frequency,db\n5e-324,0\n1e308,0\n");
    const ToolRun fitted =
        run({"fit", "--output", "1", "--measurement", measured, "--target", target, in, file("out.tuner").string()});
    EXPECT_EQ(fitted.code, 0) << fitted.err;
    EXPECT_EQ(fitted.err.find("measured.txt"), std::string::npos) << fitted.err;
}

// Half a million unusable lines once wrote half a million lines to stderr.
TEST_F(MeasurementCommandsTest, AFloodOfUnusableFilterLinesIsShownByItsFirstLinesAndCounted)
{
    std::string text = "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\n";
    for (int i = 0; i < 100000; ++i)
        text += "Filter 2: ON HP Fc 80 Hz\n";
    const std::string list = textFile("flood.txt", text);
    const ToolRun refused =
        run({"filters", "import", list, presetFile("in.tuner"), file("out.tuner").string(), "--output", "1"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 12) << refused.err;
    EXPECT_NE(refused.err.find(": line 2: filter type HP cannot be applied"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(": line 11: "), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(": line 12: "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(": and 99990 more lines that cannot become bands"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find(": 100000 lines cannot become bands; nothing written"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(file("out.tuner")));
}

#if defined(__unix__)
// Every command that writes, given a device, a FIFO or a folder as its output:
// refused with a message, the node left as it was (once replaced by a regular
// file; as root, on a real device, that destroys it).
TEST_F(MeasurementCommandsTest, OutputsThatAreNotRegularFilesAreRefusedAndKept)
{
    const std::string in = presetFile("in.tuner");
    // The upgrade command gets a version 5 file, so that its refusal can only be about the output.
    write(file("five.tuner"), PresetCodec::encode(distinctContent(5)));
    const std::string json = textFile("in.json", run({"export", in}).out);
    const std::string list = textFile("list.txt", "Filter 1: ON PK Fc 100 Hz Gain -3 dB Q 1\n");
    const std::string measured = textFile("measured.txt", measuredText({{1000.0, 6.0, 2.0}}));
    const fs::path fifo = file("pipe.tuner");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(file("folder.tuner"));
    struct Output {
        // The path to write to, the reason the message must give for it, and the kind of node that
        // must still be there afterwards.
        fs::path path;
        const char* message;
        fs::file_type type;
    };
    const Output outputs[] = {
        {"/dev/null", "it is a character device, not a regular file", fs::file_type::character},
        {fifo, "it is a named pipe (FIFO), not a regular file", fs::file_type::fifo},
        {file("folder.tuner"), "it is a folder", fs::file_type::directory},
    };
    for (const Output& output : outputs) {
        const std::string to = output.path.string();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"import", json, to},
              std::vector<std::string>{"upgrade", file("five.tuner").string(), to},
              std::vector<std::string>{"filters", "import", list, in, to, "--output", "1"},
              std::vector<std::string>{"fit", "--output", "1", "--measurement", measured, in, to}}) {
            SCOPED_TRACE(args[0] + " to " + to);
            ToolRun written{};
            // Opening a FIFO for writing normally waits until some process opens it for reading,
            // and none does here. The helper turns such a wait into a failed check, so the test
            // does not hang.
            EXPECT_TRUE(test_support::finishesWithoutBlocking(fifo, [&] { written = run(args); }));
            EXPECT_EQ(written.code, 1);
            EXPECT_NE(written.err.find("cannot write \"" + to + "\": " + output.message), std::string::npos)
                << written.err;
            // symlink_status looks at the node itself without following links, so a regular file
            // or a link put in its place would be noticed.
            EXPECT_EQ(fs::symlink_status(output.path).type(), output.type);
        }
    }
    // No command may put its result, or a temporary file, inside the folder it was given as a file
    // name.
    EXPECT_TRUE(fs::is_empty(file("folder.tuner")));
}

// Every file the tool reads, given /dev/zero or a FIFO with no writer: refused
// at once, never read until memory runs out nor waited on.
TEST_F(MeasurementCommandsTest, InputsThatAreNotRegularFilesAreRefusedAtOnce)
{
    const std::string in = presetFile("in.tuner");
    // A usable measurement, needed by the case where only the target is special: otherwise the run
    // could stop at the measurement and never reach the target.
    const std::string measured = textFile("measured.txt", measuredText({{1000.0, 6.0, 2.0}}));
    const std::string out = file("out.tuner").string();
    const fs::path fifo = file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The two fail in different ways when read carelessly: /dev/zero never reports an end, and
    // opening a FIFO for reading waits for a writer. Both must give the same message, whichever
    // argument names them.
    for (const std::string special : {std::string("/dev/zero"), fifo.string()}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"show", special}, std::vector<std::string>{"import", special, out},
              std::vector<std::string>{"filters", "import", special, in, out, "--output", "1"},
              std::vector<std::string>{"fit", "--output", "1", "--measurement", special, in, out},
              std::vector<std::string>{"fit", "--output", "1", "--measurement", measured, "--target", special, in,
                                       out}}) {
            SCOPED_TRACE(args[0] + " reading " + special);
            ToolRun read{};
            EXPECT_TRUE(test_support::finishesWithoutBlocking(fifo, [&] { read = run(args); }));
            EXPECT_EQ(read.code, 1);
            EXPECT_NE(read.err.find("cannot read \"" + special + "\": it is not a regular file"), std::string::npos)
                << read.err;
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

TEST_F(MeasurementCommandsTest, ReplacingAHardLinkedFileSaysTheOtherNameKeepsTheOldContent)
{
    const std::string json = textFile("in.json", run({"export", presetFile("in.tuner")}).out);
    // Version 5 content differs from the version 6 content being imported, so old and new bytes
    // cannot be confused in the checks below.
    const Bytes before = PresetCodec::encode(distinctContent(5));
    write(file("out.tuner"), before);
    fs::create_hard_link(file("out.tuner"), file("other.tuner"));
    const ToolRun imported = run({"import", json, file("out.tuner").string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("replaced \"" + file("out.tuner").string() +
                                "\", which had 2 hard links: the other name still holds the previous content"),
              std::string::npos)
        << imported.err;
    // A hard link is a second name for the same file. Putting a new file under one name leaves the
    // other with the old bytes, whereas writing in place would have changed both.
    EXPECT_EQ(PresetTest::read(file("other.tuner")), before) << "the other name changed";
    // The name now belongs to a new file that has no other link, so a further save would have
    // nothing to report.
    EXPECT_EQ(fs::hard_link_count(file("out.tuner")), 1u);
}
#endif

} // namespace
} // namespace korvell::preset_test
