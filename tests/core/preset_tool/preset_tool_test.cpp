/*
 * Runs the preset tool's general commands, mostly inside the test process, and compares their
 * files, text and exit codes with what the store and the codec give for the same content. Sample
 * files are made by filling the global store and saving it through Config6, so import and export
 * are measured against the program's own writer. The store, the selection and the response cache
 * are shared by the process; tests that fill them restore defaults before running the tool where
 * leftovers could hide an error. Tables of damaged JSON and bad arguments cover the refusals,
 * which must leave no output file.
 */
#include "core/curve/response_cache.h"
#include "core/models/selection.h"
#include "core/preset/config.h"
#include "core/preset/config6.h"
#include "core/preset/preset_codec.h"
#include "core/util/build_version.h"
#include "preset_tool.h"
#include "support/core/preset_fixture.h"
#include "support/core/fuzz_seeds.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cmath>
#include <regex>
#include <sstream>

#if defined(__linux__)
#include <sys/wait.h>
#endif

namespace korvell::preset_test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

class PresetToolTest : public PresetTest {
  protected:
    // The response cache is global, so it is emptied on both sides of each test: curves computed
    // for one test's store must not be found by the next. The base fixture is set up first and
    // torn down last.
    void SetUp() override
    {
        PresetTest::SetUp();
        ResponseCache::reset();
    }
    void TearDown() override
    {
        ResponseCache::reset();
        PresetTest::TearDown();
    }

    // Runs in this process and so shares the global store and selection with the test. That lets a
    // test check that a command leaves them alone.
    static ToolRun run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = runPresetTool(args, out, err);
        return {code, out.str(), err.str()};
    }

    // A version-6 file as the console writes it, from the distinct sample.
    fs::path consoleFile()
    {
        // The sample takes the way a save in the program takes: into the store, then out through
        // Config6. This makes the file independent of PresetCodec, which encodes the other
        // samples.
        const PresetContent content = distinctContent(6);
        content.applyToStore();
        // Set after applyToStore, so the band counts saved are the sample's own whatever that call
        // left there.
        DataCenter::eqValidNumbers = content.eqValidNumbers;
        const fs::path path = file("console.tuner");
        EXPECT_TRUE(Config6::save(path));
        // Afterwards the sample exists only in the file. A command that looked at the store
        // instead of reading its argument would give default values and fail.
        DataCenter::restoreDefaults();
        return path;
    }

    void writeText(const fs::path& path, const std::string& text)
    {
        fuzz_seeds::keepPresetJson(text);
        // The stream closes when the function returns, so the text is complete on disk before the
        // tool opens it. Binary mode keeps its bytes unchanged.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
};

TEST_F(PresetToolTest, ExportThenImportReproducesAConsoleFileByteForByte)
{
    // The path is file to JSON to file, and the comparison is of raw bytes. A field that export
    // left out or import rounded would show, even where both decode to similar settings.
    const fs::path original = consoleFile();
    const ToolRun exported = run({"export", original.string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    writeText(file("preset.json"), exported.out);

    const ToolRun imported = run({"import", file("preset.json").string(), file("again.tuner").string()});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(read(file("again.tuner")), read(original));
}

TEST_F(PresetToolTest, ExportNamesTheStoreFieldsInStoreUnits)
{
    // Each entry changed here sits at a different index, so exported values that landed in a
    // neighbouring mode, output or band would not match.
    DataCenter::modes[2].equalizers[4][7] = {1, -1250, 1425, 90};
    // The middle value is stored as the byte 255 but means a signed number: 255 - 256 = -1. Export
    // must write -1, as checked below.
    DataCenter::modes[1].frequencyMix = {1, 255, 50};
    DataCenter::modes[0].crossOvers[3] = {80, -24, 12000, -48};
    DataCenter::modes[5].noises[2] = {1, -70, 5, true};
    DataCenter::outputNames[3] = "Sub";
    DataCenter::savedModes = 5;
    ASSERT_TRUE(Config6::save(file("x.tuner")));

    const ToolRun exported = run({"export", file("x.tuner").string()});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const Json json = Json::parse(exported.out);
    // ordered_json keeps keys in the order of the text, which the ordinary json type would sort.
    // The lists below therefore fix the order of the keys as well as their names.
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "modes", "source", "bluetoothSlave", "savedModes",
                                              "inputNames", "outputNames", "eqValidNumbers"}));
    std::vector<std::string> modeKeys;
    for (const auto& item : json["modes"][0].items())
        modeKeys.push_back(item.key());
    EXPECT_EQ(modeKeys, (std::vector<std::string>{"volumes", "delays", "phases", "equalizers", "crossOvers", "reserved",
                                                  "masterVolume", "highRoute", "highInputs", "lowRoute", "lowInputs",
                                                  "digitRoute", "digitInputs", "mixSources", "mixRoute", "mixInputs",
                                                  "noises", "frequencyMix"}));
    EXPECT_EQ(json["version"], 6);
    // Gain stays in hundredths of a decibel and is not converted, so -1250 here means -12.50 dB.
    EXPECT_EQ(json["modes"][2]["equalizers"][4][7],
              (Json{{"valid", 1}, {"gain", -1250}, {"frequency", 1425}, {"qValue", 90}}));
    EXPECT_EQ(json["modes"][1]["frequencyMix"], (Json{1, -1, 50}));
    EXPECT_EQ(json["modes"][0]["crossOvers"][3],
              (Json{{"highFrequency", 80}, {"highSlope", -24}, {"lowFrequency", 12000}, {"lowSlope", -48}}));
    EXPECT_EQ(json["modes"][5]["noises"][2], (Json{{"isOn", 1}, {"value", -70}, {"time", 5}, {"standby", true}}));
    EXPECT_EQ(json["modes"][0]["highInputs"][0], (Json{{"phase", 0}, {"disabled", 0}}));
    EXPECT_EQ(json["outputNames"][3], "Sub");
    EXPECT_EQ(json["savedModes"], 5);
    // This count was not set above, so the value is the store's default as Config6 saved it.
    EXPECT_EQ(json["eqValidNumbers"][0], 36);

    write(file("five.tuner"), PresetCodec::encode(distinctContent(5)));
    const Json five = Json::parse(run({"export", file("five.tuner").string()}).out);
    EXPECT_EQ(five["version"], 5);
    EXPECT_FALSE(five["modes"][0].contains("mixRoute")) << "version 5 holds no mixing slots";
}

// One way to spoil a valid document: change edits the parsed JSON in place, and error is a part of
// the message that must follow. A plain function pointer is enough because the lambdas capture
// nothing.
struct BadJson {
    const char* what;
    void (*change)(Json&);
    const char* error;
};

// Errors of type, range or structure give the JSON path with indices from 0. Values that fit the
// file but not the screens are named as the user sees them, from 1: modes[2].volumes[5] = -3300
// becomes MODE 3, output 6, -33.00 dB. The huge number is the largest unsigned 64-bit value, which
// would turn into -1 if it were read as signed.
const BadJson kBadJson[] = {
    {"volume too loud", [](Json& j) { j["modes"][2]["volumes"][5] = 40000; },
     "modes[2].volumes[5]: 40000 is outside -32768..32767"},
    {"q too large", [](Json& j) { j["modes"][0]["equalizers"][3][4]["qValue"] = 256; },
     "modes[0].equalizers[3][4].qValue: 256 is outside 0..255"},
    {"route above 127", [](Json& j) { j["modes"][1]["highRoute"][2][3] = 128; },
     "modes[1].highRoute[2][3]: 128 is outside 0..127"},
    {"slope not an integer", [](Json& j) { j["modes"][3]["crossOvers"][2]["highSlope"] = "x"; },
     "modes[3].crossOvers[2].highSlope: expected an integer"},
    {"standby not a bool", [](Json& j) { j["modes"][5]["noises"][1]["standby"] = 1; },
     "modes[5].noises[1].standby: expected true or false"},
    {"delay negative", [](Json& j) { j["modes"][0]["delays"][0] = -1; }, "modes[0].delays[0]: -1 is outside 0..65535"},
    {"huge number", [](Json& j) { j["source"] = 18446744073709551615ULL; },
     "source: 18446744073709551615 is outside 0..255"},
    {"name too long", [](Json& j) { j["inputNames"][3] = "abcdefghijk"; },
     "inputNames[3]: \"abcdefghijk\" is 11 bytes"},
    {"fifteen output names", [](Json& j) { j["outputNames"].erase(0); }, "outputNames: expected 16 entries, found 15"},
    {"missing delays", [](Json& j) { j["modes"][4].erase("delays"); }, "modes[4].delays: missing"},
    {"valid numbers negative", [](Json& j) { j["eqValidNumbers"][0] = -1; }, "eqValidNumbers[0]: -1 is outside 0..255"},
    {"version 7", [](Json& j) { j["version"] = 7; }, "version: 7 is outside 5..6"},
    {"frequencyMix as stored", [](Json& j) { j["modes"][1]["frequencyMix"][1] = 255; },
     "modes[1].frequencyMix[1]: 255 is outside -128..127"},
    {"modes not a list", [](Json& j) { j["modes"] = 3; }, "modes: expected a list of 6"},
    {"no version", [](Json& j) { j.erase("version"); }, "version: missing"},
    {"unknown key at the top", [](Json& j) { j["sources"] = 3; }, "sources: unknown key"},
    {"unknown key in a mode", [](Json& j) { j["modes"][3]["volume"] = 1; }, "modes[3].volume: unknown key"},
    {"unknown key in a band", [](Json& j) { j["modes"][0]["equalizers"][2][9]["q"] = 7; },
     "modes[0].equalizers[2][9].q: unknown key"},
    {"unknown key in a filter", [](Json& j) { j["modes"][1]["crossOvers"][0]["order"] = 2; },
     "modes[1].crossOvers[0].order: unknown key"},
    {"unknown key in an input", [](Json& j) { j["modes"][2]["lowInputs"][1]["muted"] = 0; },
     "modes[2].lowInputs[1].muted: unknown key"},
    {"unknown key in a gate", [](Json& j) { j["modes"][5]["noises"][0]["level"] = 0; },
     "modes[5].noises[0].level: unknown key"},
    {"mixing slots in version 5",
     [](Json& j) {
         // Only the version changes, so the mixing keys of version 6 are still present. They must
         // be refused as unknown and not dropped without a word.
         j["version"] = 5;
     },
     "modes[0].mixSources: unknown key"},
    // Values a file can hold but the screens cannot set.
    {"volume -33 dB", [](Json& j) { j["modes"][2]["volumes"][5] = -3300; },
     "MODE 3, output 6: volume -33.00 dB is outside -20.00 ... +20.00 dB"},
    {"gain -32.25 dB", [](Json& j) { j["modes"][0]["equalizers"][1][4]["gain"] = -3225; },
     "MODE 1, output 2, band 5: gain -32.25 dB is outside"},
    {"master volume 123", [](Json& j) { j["modes"][4]["masterVolume"] = 123; }, "MODE 5: master volume +123 dB"},
};

// GoogleTest finds this overload through the namespace of BadJson. Without it, a failure would
// print the bytes of the struct, which are just pointers.
void PrintTo(const BadJson& bad, std::ostream* os)
{
    *os << bad.what;
}

class BadJsonTest : public PresetToolTest, public ::testing::WithParamInterface<BadJson> {};

TEST_P(BadJsonTest, ImportNamesTheFieldAndWritesNothing)
{
    // Starts from an export the tool accepts and makes a single change, so the error found can
    // only come from that change.
    Json json = Json::parse(run({"export", consoleFile().string()}).out);
    GetParam().change(json);
    writeText(file("bad.json"), json.dump());
    const ToolRun imported = run({"import", file("bad.json").string(), file("out.tuner").string()});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find(GetParam().error), std::string::npos) << imported.err;
    // A message alone is not enough: the whole document has to be checked before the output is
    // created, or a refused import would leave a partial preset.
    EXPECT_FALSE(fs::exists(file("out.tuner")));
}

INSTANTIATE_TEST_SUITE_P(Table, BadJsonTest, ::testing::ValuesIn(kBadJson), [](const auto& info) {
    // Test names may hold only letters, digits and underscores and must differ from each other, so
    // "volume -33 dB" becomes "volume__33_dB". Two descriptions that differ only in punctuation
    // would clash.
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST_F(PresetToolTest, ImportRefusesAKeyGivenTwice)
{
    std::string text = run({"export", consoleFile().string()}).out;
    // The search relies on the sample having source 3 and on the spacing export uses. If either
    // changes, the assertion below stops the test before the text is edited at a wrong place.
    const std::string source = "\"source\": 3,";
    const auto at = text.find(source);
    ASSERT_NE(at, std::string::npos);
    // The document is still valid JSON syntax with two different values for one key. A parser that
    // simply kept one of them would lose the other unnoticed.
    text.insert(at + source.size(), " \"source\": 4,");
    writeText(file("twice.json"), text);
    const ToolRun imported = run({"import", file("twice.json").string(), file("out.tuner").string()});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find("the key \"source\" appears twice"), std::string::npos) << imported.err;
    EXPECT_FALSE(fs::exists(file("out.tuner")));
}

// A key given first as a number and then as a list or object once made the
// reader fill the number as if it were the list, and the tool died.
TEST_F(PresetToolTest, ImportRefusesAKeyGivenTwiceAsANumberThenAList)
{
    // The first text repeats a key at the top level, going from a number to a list; the second
    // does so inside a mode, from a number to an object.
    const std::string texts[] = {
        R"({"version":6,"modes":6,"modes":[{"volumes":[0,1],"equalizers":[[{"valid":1,"gain":-300,"qValue":14}]]}]})",
        R"({"version":6,"modes":[{"volumes":1,"volumes":{"a":[0,1]}}]})",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        writeText(file("twice.json"), text);
        const ToolRun imported = run({"import", file("twice.json").string(), file("out.tuner").string()});
        EXPECT_EQ(imported.code, 1);
        EXPECT_NE(imported.err.find("appears twice"), std::string::npos) << imported.err;
        EXPECT_FALSE(fs::exists(file("out.tuner")));
    }
}

// JSON far from any preset is refused while it is parsed, never built whole:
// 100,000 levels deep once overflowed the stack while the error quoted the
// value, 100,000 keys took half a minute.
TEST_F(PresetToolTest, ImportRefusesJsonFarFromAPresetWithoutBuildingIt)
{
    // Joins count copies of a piece. Reserving the full length first avoids growing the string
    // again and again for the large cases.
    const auto repeated = [](const std::string& piece, int count) {
        std::string text;
        text.reserve(piece.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    std::string keys = "{";
    // Gives {"k0":0,"k1":1,...}: the comma goes before each key but the first, and all keys
    // differ, so the limit on keys is reached and not the refusal of duplicates.
    for (int i = 0; i < 100000; ++i)
        keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    keys += "}";
    // A row holds 255 + 1 = 256 zeros and a block 256 rows, which is 65536 values. Two blocks make
    // 131072, above the total of 100000, while no list has more than 256 entries and the nesting
    // is only three deep. So the total is the only limit this case breaks.
    const std::string row = "[" + repeated("0,", 255) + "0]";
    const std::string block = "[" + repeated(row + ",", 255) + row + "]";
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    };
    // Each case aims at one limit: depth, keys in an object, entries in a list, or values in the
    // document. The second also checks that depth is reported with the path of keys leading to it.
    const Case cases[] = {
        {"100,000 levels of lists", repeated("[", 100000) + repeated("]", 100000),
         "[0][0][0]: lists and objects nested more than 32 deep"},
        {"100,000 levels under a key", "{\"version\":" + repeated("{\"a\":", 100000) + "1" + repeated("}", 100000) + "}",
         "version.a.a.a"},
        {"100,000 keys", keys, "the document: more than 64 keys in one object"},
        {"a list of 100,000 entries", "{\"modes\":[" + repeated("1,", 99999) + "1]}",
         "modes: more than 256 entries in one list"},
        {"131,072 values", "[" + block + "," + block + "]", "the document holds more than 100000 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(file("far.json"), c.text);
        const ToolRun imported = run({"import", file("far.json").string(), file("out.tuner").string()});
        EXPECT_EQ(imported.code, 1);
        // Cutting the text keeps the test log readable if the tool ever quotes a huge document
        // back.
        EXPECT_NE(imported.err.find(c.error), std::string::npos) << imported.err.substr(0, 300);
        // With 100,000 levels even the path to the error could be enormous, so its length must be
        // limited too.
        EXPECT_LT(imported.err.size(), 500u) << "the message quotes no more than a path";
        EXPECT_FALSE(fs::exists(file("out.tuner")));
    }
}

// A wrong value that is a large list is quoted by its start only.
TEST_F(PresetToolTest, ImportQuotesTheStartOfALargeWrongValue)
{
    Json json = Json::parse(run({"export", consoleFile().string()}).out);
    json["source"] = Json::array();
    // Nested entries, so that shortening has to work on the written form of the value and not on
    // the number of its entries.
    for (int i = 0; i < 200; ++i)
        json["source"].push_back(Json{{"level", Json::array({i, i})}});
    writeText(file("bad.json"), json.dump());
    const ToolRun imported = run({"import", file("bad.json").string(), file("out.tuner").string()});
    EXPECT_EQ(imported.code, 1);
    // The quotation stops in the middle of the third entry: 37 characters of the value and three
    // dots make 40.
    EXPECT_NE(imported.err.find("source: expected an integer, found [{\"level\":[0,0]},{\"level\":[1,1]},{\"le..."),
              std::string::npos)
        << imported.err;
}

// A stream that accepts nothing, as standard output on a full disk.
class FullStream : public std::streambuf {
  protected:
    // A stream buffer can be asked for single characters, for blocks and for a flush, and all
    // three are refused. If one were left to the base class, a tool using only that way could
    // appear to succeed.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
    int sync() override { return -1; }
};

TEST_F(PresetToolTest, OutputThatCannotBeWrittenFails)
{
    const std::string good = consoleFile().string();
    write(file("five.tuner"), PresetCodec::encode(distinctContent(5)));
    // Each of these commands prints something on success, including upgrade, whose real result is
    // a file. Success without the text arriving would mislead a script that reads it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", good}, std::vector<std::string>{"show", good},
          std::vector<std::string>{"curve", good, "--mode", "1", "--output", "1"},
          std::vector<std::string>{"upgrade", file("five.tuner").string(), file("six.tuner").string()},
          std::vector<std::string>{"--help"}}) {
        SCOPED_TRACE(args[0]);
        // The error stream still works, since the failure has to be reported somewhere. A new full
        // stream for each command keeps one failure from affecting the next.
        FullStream full;
        std::ostream out(&full);
        std::ostringstream err;
        EXPECT_EQ(runPresetTool(args, out, err), 1);
        EXPECT_NE(err.str().find("korvell-preset: cannot write the output"), std::string::npos) << err.str();
    }
}

#if defined(__linux__)
TEST_F(PresetToolTest, TheProgramExitsWithOneOnAFullDisk)
{
    // The path of the built program comes from a macro. This runs the real executable, so it also
    // covers its main function and the passing on of the exit code, which calls to runPresetTool
    // do not reach.
    const fs::path tool = KORVELL_PRESET_TOOL;
    ASSERT_TRUE(fs::exists(tool)) << tool;
    // Writing to /dev/full fails as on a disk with no space left. The quotes keep paths with
    // spaces together, and the messages go to a file because the shell's streams are not seen by
    // the test.
    const std::string command = "'" + tool.string() + "' export '" + consoleFile().string() + "' > /dev/full 2> '" +
                                file("err.txt").string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. The code may be taken out only after
    // checking that the process ended normally and was not killed by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const Bytes err = read(file("err.txt"));
    EXPECT_NE(std::string(err.begin(), err.end()).find("korvell-preset: cannot write the output"),
              std::string::npos);
}
#endif

#if defined(__unix__)
TEST_F(PresetToolTest, ShowRefusesWhatIsNotARegularFile)
{
    // The device gives zero bytes without end, so the refusal has to come from the kind of file
    // and not from its content.
    const ToolRun shown = run({"show", "/dev/zero"});
    EXPECT_EQ(shown.code, 1);
    EXPECT_NE(shown.err.find("not a regular file"), std::string::npos) << shown.err;
}
#endif

TEST_F(PresetToolTest, ImportRejectsText)
{
    // The list and the object are never closed. This is an error of syntax, reported differently
    // from the errors with a path above.
    writeText(file("bad.json"), "{\"modes\": [");
    const ToolRun imported = run({"import", file("bad.json").string(), file("out.tuner").string()});
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find("not valid JSON"), std::string::npos) << imported.err;
}

TEST_F(PresetToolTest, ShowSummarisesTheFile)
{
    const ToolRun shown = run({"show", consoleFile().string()});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("version: 6\n"), std::string::npos);
    // The file's modes are listed as the user counts them, from 1. The expected values all come
    // from the distinct sample.
    EXPECT_NE(shown.out.find("saved modes: MODE 1, MODE 3, MODE 4, MODE 6\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("source: 3\n"), std::string::npos);
    EXPECT_NE(shown.out.find("bluetooth slave: on\n"), std::string::npos);
    EXPECT_NE(shown.out.find("1L \"Sub\", 1R \"日本\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("MODE 6: master -25 dB"), std::string::npos) << shown.out;
}

TEST_F(PresetToolTest, CurveIsWhatTheConsoleDraws)
{
    // Band 20 of output 6 in mode 2, with 600 hundredths, that is +6 dB, at 1000 Hz. The last band
    // is used so that a loop ending too early would lose the peak.
    DataCenter::modes[1].equalizers[5][19] = {1, 600, 1000, 10};
    DataCenter::modes[1].crossOvers[5] = {60, -12, 20000, 0};
    ASSERT_TRUE(Config6::save(file("curve.tuner")));
    DataCenter::restoreDefaults();
    // The store and the selection are given values unlike those in the file. The tool has to draw
    // the file's curve and still leave both as it found them.
    DataCenter::modes[4].volumes[0] = 5; // the store the tool finds
    Selection::selectOutput(9);
    const StoreSnapshot before = StoreSnapshot::take();

    const ToolRun drawn = run({"curve", file("curve.tuner").string(), "--mode", "2", "--output", "3R"});
    ASSERT_EQ(drawn.code, 0) << drawn.err;
    EXPECT_EQ(StoreSnapshot::take(), before);
    EXPECT_EQ(Selection::instance().output(), 9);
    // The options may come in either order, and 6 names the same output as 3R: two pairs before
    // it, then the right one.
    EXPECT_EQ(run({"curve", file("curve.tuner").string(), "--output", "6", "--mode", "2"}).out, drawn.out);

    std::istringstream lines(drawn.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "frequency_hz,gain_db");
    // Now the store gets the same settings and the cache computes the curve as the program does.
    // Indices count from 0 here, so mode 2 is 1 and output 3R is 5.
    DataCenter::modes[1].equalizers[5][19] = {1, 600, 1000, 10};
    DataCenter::modes[1].crossOvers[5] = {60, -12, 20000, 0};
    DataCenter::selectMode(1);
    Selection::selectOutput(5);
    ResponseCache::initFilters();
    int count = 0;
    double peak = -1e9;
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        const double frequency = std::stod(line.substr(0, comma));
        const double gain = std::stod(line.substr(comma + 1));
        // Stops before the index passes the 1024 points of the cache, which a surplus row would
        // otherwise read beyond.
        ASSERT_LT(count, 1024);
        EXPECT_EQ(frequency, ResponseCache::freqGainPairs()[count].frequency);
        // The comparison is exact, so each number must be printed with enough digits to read back
        // as the same value.
        EXPECT_EQ(gain, ResponseCache::freqGainPairs()[count].gain) << "point " << count;
        peak = std::max(peak, gain);
        ++count;
    }
    EXPECT_EQ(count, 1024);
    // The 60 Hz corner lies far below the band's 1000 Hz, so it hardly lowers the +6 dB peak. This
    // also shows that the two equal curves are not both flat.
    EXPECT_NEAR(peak, 6.0, 0.01);
}

TEST_F(PresetToolTest, CurveDrawsASteepCrossoverWithItsRealOrder)
{
    // A slope of -48 dB per octave is order 8, at 6 dB for each order. The low-pass side has slope
    // 0 and must add nothing, since the formula below covers the high-pass alone.
    DataCenter::modes[0].crossOvers[0] = {80, -48, 20000, 0};
    ASSERT_TRUE(Config6::save(file("steep.tuner")));
    DataCenter::restoreDefaults();
    const ToolRun drawn = run({"curve", file("steep.tuner").string(), "--mode", "1", "--output", "1"});
    ASSERT_EQ(drawn.code, 0) << drawn.err;

    // An order-8 Butterworth high-pass, evaluated without losing its precision
    // near 20 Hz: the rows agree with the closed form wherever it is above -120 dB.
    std::istringstream lines(drawn.out);
    std::string line;
    std::getline(lines, line);
    const double pi = 3.141592653589793;
    int compared = 0;
    double atHalf = 0.0;
    double nearest = 1e9;
    while (std::getline(lines, line)) {
        const auto comma = line.find(',');
        const double frequency = std::stod(line.substr(0, comma));
        const double gain = std::stod(line.substr(comma + 1));
        // A digital filter made by the bilinear transform bends the frequency axis by a tangent.
        // Using the tangent for both the frequency and the corner makes the ratio exactly 1 at 80
        // Hz.
        const double ratio = std::tan(pi * frequency / 176400.0) / std::tan(pi * 80.0 / 176400.0);
        // For order 8 the formula is -10 * log10(1 + ratio^-16). At the corner this is -3.01 dB;
        // at half the ratio it is -10 * log10(1 + 65536), about -48.2 dB.
        const double expected = -10.0 * std::log10(1.0 + std::pow(ratio, -16.0));
        if (expected > -120.0) {
            ++compared;
            ASSERT_NEAR(gain, expected, 0.01) << frequency << " Hz";
        }
        // The rows need not contain exactly 40 Hz, so the one closest to it is kept.
        if (std::abs(frequency - 40.0) < nearest) {
            nearest = std::abs(frequency - 40.0);
            atHalf = gain;
        }
    }
    // At 20 Hz the ratio is about a quarter, which gives roughly -96 dB and is still above -120.
    // So every row must have been compared and none skipped.
    EXPECT_EQ(compared, 1024);
    // An order 4 filter would give only about 24 dB here, so the limit tells the two apart
    // clearly.
    EXPECT_LT(atHalf, -47.0) << "an octave below the corner: 48 dB down, not 24";
}

TEST_F(PresetToolTest, UpgradeWritesVersionSix)
{
    const PresetContent old = distinctContent(5);
    write(file("old.tuner"), PresetCodec::encode(old));
    const ToolRun upgraded = run({"upgrade", file("old.tuner").string(), file("new.tuner").string()});
    ASSERT_EQ(upgraded.code, 0) << upgraded.err;
    EXPECT_EQ(Config::readVersion(file("new.tuner")), 6);

    // Everything but the version and the three mixing fields must survive. Version 5 does not
    // store those, so the upgraded file has to hold the defaults of a new ModeModel in every mode.
    PresetContent expected = old;
    expected.version = 6;
    for (int m = 0; m < kModeCount; ++m) {
        const ModeModel defaults;
        expected.modes[m].mixSources = defaults.mixSources;
        expected.modes[m].mixRoute = defaults.mixRoute;
        expected.modes[m].mixInputs = defaults.mixInputs;
    }
    // Comparing encoded bytes checks the complete file, including fields not named in this test.
    EXPECT_EQ(read(file("new.tuner")), PresetCodec::encode(expected));
}

TEST_F(PresetToolTest, BadInputAndUsageExitCodes)
{
    // Begins like a version 6 file and stops inside the header. Show and curve are both given it,
    // and each has its own wording for the error.
    write(file("short.tuner"),
          Bytes{'T', 'U', 'N', 'E', 'R', 6, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36, 36});
    const std::string good = consoleFile().string();
    // Code 1 means that the command was understood but a file could not be used, code 2 that the
    // command line itself was wrong. Output 9L is refused because 16 outputs make only eight
    // pairs.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* error;
    } cases[] = {
        {{"show", file("short.tuner").string()}, 1, "ends inside the header"},
        {{"export", file("missing.tuner").string()}, 1, "cannot open"},
        {{"curve", file("short.tuner").string(), "--mode", "1", "--output", "1"}, 1, "cut short"},
        {{"upgrade", good, file("no/folder/x.tuner").string()}, 1, "cannot write"},
        {{"import", file("missing.json").string(), file("x.tuner").string()}, 1, "cannot open"},
        {{}, 2, "Usage"},
        {{"frob"}, 2, "unknown command"},
        {{"show"}, 2, "usage: korvell-preset show FILE"},
        {{"show", good, "extra"}, 2, "usage"},
        {{"curve", good, "--mode", "1"}, 2, "usage"},
        {{"curve", good, "--mode", "7", "--output", "1"}, 2, "--mode takes 1..6"},
        {{"curve", good, "--mode", "1", "--output", "9L"}, 2, "--output takes 1..16"},
        {{"curve", good, "--mode", "x1", "--output", "1"}, 2, "--mode"},
    };
    for (const auto& c : cases) {
        const ToolRun result = run(c.args);
        SCOPED_TRACE(c.error);
        EXPECT_EQ(result.code, c.code);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        // Messages and usage after an error belong on the error stream, so that a script reading
        // the output never takes them for data.
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
    // Help asked for is a success and goes to the output stream, even after a command that is
    // missing its file.
    const ToolRun help = run({"show", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("curve FILE --mode M --output O"), std::string::npos);
}

TEST_F(PresetToolTest, VersionIsTheProjectsNumber)
{
    const ToolRun version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("korvell-preset ") + build_version::kNumber + "\n");
    // regex_match needs the whole string to match, so a suffix after the third number would fail.
    EXPECT_TRUE(std::regex_match(build_version::kNumber, std::regex(R"(\d+\.\d+\.\d+)"))) << build_version::kNumber;
    EXPECT_TRUE(version.err.empty());
}

} // namespace
} // namespace korvell::preset_test
