/*
 * Checks that presets travel unchanged between the static DataCenter store and version 5 and 6
 * files. Content is encoded to bytes, written, loaded back and compared with the store, which the
 * cases share as global state, so each sets up what it relies on before it takes its reference
 * copy. A load either succeeds or leaves the store exactly as it was; StoreSnapshot proves the
 * second. A save either replaces the whole file or reports an error, and leaves no temporary file
 * behind. The Unix-only cases add permissions, symbolic links, pipes and unwritable folders.
 */
#include "core/preset/config.h"
#include "core/preset/config5.h"
#include "core/preset/config6.h"
#include "core/preset/preset_codec.h"
#include "core/preset/preset_layout.h"
#include "core/util/console_capture.h"
#include "support/core/preset_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#if defined(__unix__)
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

namespace korvell::preset_test {
namespace {

namespace fs = std::filesystem;
namespace pl = preset_layout;

// The content with the inputs' disabled flags the store had: files do not carry them.
PresetContent withDisabledFrom(PresetContent content, const std::array<ModeModel, kModeCount>& store)
{
    // `content` is a copy, so the caller's original stays as saved. `store` has to be captured
    // before the load, since afterwards it would only confirm whatever the load did.
    for (int m = 0; m < kModeCount; ++m) {
        for (int i = 0; i < kHighInputCount; ++i)
            content.modes[m].highInputs[i].disabled = store[m].highInputs[i].disabled;
        for (int i = 0; i < kLowInputCount; ++i)
            content.modes[m].lowInputs[i].disabled = store[m].lowInputs[i].disabled;
        for (int i = 0; i < kDigitInputCount; ++i)
            content.modes[m].digitInputs[i].disabled = store[m].digitInputs[i].disabled;
        for (int i = 0; i < kMixSlotCount; ++i)
            content.modes[m].mixInputs[i].disabled = store[m].mixInputs[i].disabled;
    }
    return content;
}

// The chosen input shifts with the mode, for example high input 3 in mode 0 and 4 in mode 1, so
// flags restored to the wrong mode can be noticed. The modulo keeps each index in range. The flags
// go into the stored modes, not into the active working copy.
void markSomeInputsDisabled()
{
    for (int m = 0; m < kModeCount; ++m) {
        DataCenter::modes[m].highInputs[(m + 3) % kHighInputCount].disabled = 1;
        DataCenter::modes[m].lowInputs[m % kLowInputCount].disabled = 1;
        DataCenter::modes[m].digitInputs[m % kDigitInputCount].disabled = 1;
        DataCenter::modes[m].mixInputs[(m + 1) % kMixSlotCount].disabled = 1;
    }
}

using ConfigTest = PresetTest;

TEST_F(ConfigTest, VersionSixRoundTripKeepsEveryField)
{
    const PresetContent saved = distinctContent(6);
    saved.applyToStore();
    DataCenter::eqValidNumbers = saved.eqValidNumbers;
    ASSERT_TRUE(Config6::save(file("all.tuner")));
    EXPECT_EQ(fs::file_size(file("all.tuner")), 22005u);

    // The defaults wipe what was just saved, so the values found after the load must come from the
    // file.
    DataCenter::restoreDefaults();
    // 12 differs from the 20 to 35 in the file. After the load the store still has to read 12
    // everywhere, while the file's numbers show up in the console output.
    DataCenter::eqValidNumbers.fill(12);
    DataCenter::selectMode(3);
    DataCenter::activeMode.volumes[0] = 777; // unsaved edit, dropped by the reselection
    markSomeInputsDisabled();
    // Taken after the flags are set, because the expected content borrows its disabled flags from
    // this copy.
    const auto before = DataCenter::modes;

    ConsoleCapture console;
    const PresetResult result = Config::load(file("all.tuner"));
    ASSERT_TRUE(result) << result.error;

    const PresetContent expected = withDisabledFrom(saved, before);
    EXPECT_EQ(DataCenter::modes, expected.modes);
    EXPECT_EQ(DataCenter::source, 3);
    EXPECT_TRUE(DataCenter::bluetoothSlave);
    EXPECT_EQ(DataCenter::savedModes, 0b101101);
    EXPECT_EQ(DataCenter::inputNames, saved.inputNames);
    EXPECT_EQ(DataCenter::outputNames, saved.outputNames);
    EXPECT_EQ(DataCenter::eqValidNumbers,
              (std::array<int, kOutputCount>{12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12}));
    // Loading keeps mode 3 selected but refreshes its working copy from the loaded modes, which is
    // how the 777 disappears.
    EXPECT_EQ(DataCenter::activeIndex, 3);
    EXPECT_EQ(DataCenter::activeMode, expected.modes[3]);

    EXPECT_TRUE(console.contains("22005"));
    EXPECT_TRUE(console.contains("valids: [20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35]"));
}

TEST_F(ConfigTest, VersionFiveLeavesTheMixingSlotsAsTheyWere)
{
    const PresetContent saved = distinctContent(5);
    const Bytes image = PresetCodec::encode(saved);
    // 612 bytes shorter than a version 6 image, which also carries the mixing slots.
    ASSERT_EQ(image.size(), 21393u);
    write(file("old.tuner"), image);
    EXPECT_EQ(Config::readVersion(file("old.tuner")), 5);

    DataCenter::selectMode(2);
    // Gives the mixing slots recognisable values in every mode, so that a version 5 load which
    // reset them would be caught.
    for (int m = 0; m < kModeCount; ++m) {
        DataCenter::modes[m].mixSources = {5, 4, 3, 2, 1, 0};
        DataCenter::modes[m].mixRoute[m][m] = 42;
        DataCenter::modes[m].mixInputs[m].phase = 1;
    }
    markSomeInputsDisabled();
    const auto before = DataCenter::modes;

    const PresetResult result = Config5::load(file("old.tuner"));
    ASSERT_TRUE(result) << result.error;
    // What should be in the store is a blend: the file's values, with the disabled flags and the
    // three mixing fields from before the load.
    PresetContent expected = withDisabledFrom(saved, before);
    for (int m = 0; m < kModeCount; ++m) {
        expected.modes[m].mixSources = before[m].mixSources;
        expected.modes[m].mixRoute = before[m].mixRoute;
        expected.modes[m].mixInputs = before[m].mixInputs;
    }
    EXPECT_EQ(DataCenter::modes, expected.modes);
    EXPECT_EQ(DataCenter::outputNames, saved.outputNames);
    EXPECT_EQ(DataCenter::activeIndex, 2);
    EXPECT_EQ(DataCenter::activeMode, expected.modes[2]);
}

TEST_F(ConfigTest, EachReaderTakesOnlyItsVersion)
{
    write(file("five.tuner"), PresetCodec::encode(distinctContent(5)));
    write(file("six.tuner"), PresetCodec::encode(distinctContent(6)));
    const StoreSnapshot before = StoreSnapshot::take();
    // The refused loads come first, since the accepted ones below change the store and the
    // snapshot would no longer match.
    EXPECT_FALSE(Config6::load(file("five.tuner")));
    EXPECT_FALSE(Config5::load(file("six.tuner")));
    EXPECT_EQ(StoreSnapshot::take(), before);
    EXPECT_TRUE(Config5::load(file("five.tuner")));
    EXPECT_TRUE(Config6::load(file("six.tuner")));
}

TEST_F(ConfigTest, DocumentedBytes)
{
    DataCenter::modes[0].equalizers[2][7].gain = -1250;
    DataCenter::modes[1].frequencyMix = {1, 255, 50};
    DataCenter::inputNames[0] = "Sub";
    const Bytes image = Config6::image();
    ASSERT_EQ(image.size(), 22005u);

    EXPECT_EQ(std::string(image.begin(), image.begin() + 5), "TUNER");
    EXPECT_EQ(image[5], 6);
    // Gains open an equalizer's block and take two bytes each, so band 7 of equalizer 2 lies 2 · 7
    // bytes into it. The high byte comes first: -1250 is 65536 - 1250 = 64286, or 0xFB1E.
    const std::size_t gain = pl::blockOffset(pl::kVersion6, 0) + pl::kEqualizers + 2 * pl::kEqualizerSize + 2 * 7;
    EXPECT_EQ(image[gain], 0xFB);
    EXPECT_EQ(image[gain + 1], 0x1E);
    const std::size_t mix = pl::blockOffset(pl::kVersion6, 1) + pl::kVersion6.frequencyMix;
    EXPECT_EQ(image[mix + 1], 255);
    // 21682 is where the tail begins, behind the mode blocks. A name fills a 10-byte field there,
    // padded with zeros.
    const std::size_t name = 21682 + pl::kTailInputNames;
    EXPECT_EQ(Bytes(image.begin() + name, image.begin() + name + 10), (Bytes{0x53, 0x75, 0x62, 0, 0, 0, 0, 0, 0, 0}));

    write(file("bytes.tuner"), image);
    ASSERT_TRUE(Config::load(file("bytes.tuner")));
    EXPECT_EQ(DataCenter::modes[0].equalizers[2][7].gain, -1250);
    // The byte 255 is read back as a signed value, so it returns as -1 although 255 was put in the
    // store.
    EXPECT_EQ(DataCenter::modes[1].frequencyMix[1], -1);
    EXPECT_EQ(DataCenter::inputNames[0], "Sub");
}

TEST_F(ConfigTest, PhaseComesFromBitSevenAndOutputFifteenDecides)
{
    Bytes image = PresetCodec::encode(distinctContent(6));
    // A route byte holds the share in its low seven bits and the phase in bit 7: 0x80 | 55 is
    // share 55 with phase on, and 0xE4 is 0x80 + 100. The input has a single phase, and the bit at
    // output 15 alone sets it.
    const std::size_t high = pl::blockOffset(pl::kVersion6, 0) + pl::kHighRoute;
    for (int o = 0; o < kOutputCount; ++o) {
        image[high + o] = static_cast<std::uint8_t>(0x80 | 55); // row 0: phase on, but not at 15
        image[high + kOutputCount + o] = static_cast<std::uint8_t>(o == 15 ? 0xE4 : 100); // row 1: only 15
    }
    // Has to follow the loop, which also set the phase bit at output 15 of row 0.
    image[high + 15] = 55;
    write(file("phase.tuner"), image);
    ASSERT_TRUE(Config::load(file("phase.tuner")));
    EXPECT_EQ(DataCenter::modes[0].highInputs[0].phase, 0);
    EXPECT_EQ(DataCenter::modes[0].highInputs[1].phase, 1);
    EXPECT_EQ(DataCenter::modes[0].highRoute[0][3], 55);
    EXPECT_EQ(DataCenter::modes[0].highRoute[1][15], 100);
}

TEST_F(ConfigTest, ReadVersion)
{
    write(file("six.tuner"), PresetCodec::encode(distinctContent(6)));
    // Six bytes, the magic and the version, are enough here. The number is reported even though no
    // reader takes version 7.
    write(file("seven.tuner"), Bytes{'T', 'U', 'N', 'E', 'R', 7});
    write(file("other.bin"), Bytes{'T', 'U', 'N', 'E', 'S', 6, 0, 0});
    write(file("short.tuner"), Bytes{'T', 'U', 'N'});
    EXPECT_EQ(Config::readVersion(file("six.tuner")), 6);
    EXPECT_EQ(Config::readVersion(file("seven.tuner")), 7);
    EXPECT_EQ(Config::readVersion(file("other.bin")), 0);
    std::string error;
    // 0 covers wrong magic, short files and files that cannot be opened; the error text tells the
    // last two apart.
    EXPECT_EQ(Config::readVersion(file("short.tuner"), &error), 0);
    EXPECT_NE(error.find("too short"), std::string::npos) << error;
    EXPECT_EQ(Config::readVersion(file("missing.tuner"), &error), 0);
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// `make` is a plain function pointer, which lambdas without captures convert to. The images are
// thus built when a case runs, not while the static table is being initialised.
struct BrokenFile {
    const char* what;
    Bytes (*make)();
    const char* reason; // part of the error text
};

Bytes validSix()
{
    return PresetCodec::encode(distinctContent(6));
}

// Also lengthens: a size beyond the current one appends zero bytes, which the row for more than a
// megabyte uses.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// at() throws when the offset is outside the image, so a wrong offset fails the case instead of
// writing past the end.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

// Writes the high byte first, as the format does. Negative values come out in two's complement:
// -3300 becomes F3 1C.
Bytes withU16(Bytes bytes, std::size_t at, int value)
{
    bytes.at(at) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(value & 0xFF);
    return bytes;
}

// Offset of a field of mode m's block in a version-6 image.
std::size_t inBlock(int m, std::size_t offset)
{
    // Modes count from 0 here and from 1 in the messages, so inBlock(1, ...) belongs to "MODE 2".
    return pl::blockOffset(pl::kVersion6, m) + offset;
}

// `width` is the size of one value in bytes: 2 for gains and frequencies, 1 for Q. Output and band
// count from 0, so (0, 2, kEqGains, 7, 2) is what the message calls MODE 1, output 3, band 8.
std::size_t eqField(int m, int output, std::size_t field, int band, int width)
{
    return inBlock(m, pl::kEqualizers + pl::kEqualizerSize * output + field + width * band);
}

// The rows from "wrong magic" on start from a full image and spoil one thing, so the reason can
// only come from that. Units follow from the messages: volumes and gains in hundredths of a dB, Q
// in tenths, delays in steps of 0.02 ms, so 1001 is 20.02 ms. Single bytes may be signed: 0xF9 is
// -7 and 0xCF is -49. A mode block opens with its own number counted from 1, so block 5 must say
// 5. The oversized image needs its own limit, because bytes after the tail are otherwise ignored.
const BrokenFile kBrokenFiles[] = {
    {"empty", [] { return Bytes{}; }, "too short"},
    {"five bytes",
     [] {
         // The magic is complete, but the version byte after it is not there.
         return Bytes{'T', 'U', 'N', 'E', 'R'};
     },
     "too short"},
    {"twenty bytes", [] { return cut(validSix(), 20); }, "ends inside the header"},
    {"wrong magic", [] { return withByte(validSix(), 0, 't'); }, "TUNER"},
    {"version 7", [] { return withByte(validSix(), 5, 7); }, "version 7"},
    {"version 0", [] { return withByte(validSix(), 5, 0); }, "version 0"},
    {"larger than a megabyte", [] { return cut(validSix(), 1024 * 1024 + 1); }, "too large"},
    {"cut in block 3", [] { return cut(validSix(), pl::blockOffset(pl::kVersion6, 2) + 100); }, "mode block 3"},
    {"cut in the tail", [] { return cut(validSix(), 22004); }, "after the mode blocks"},
    {"version 5 labelled 6", [] { return withByte(PresetCodec::encode(distinctContent(5)), 5, 6); }, "cut short"},
    {"block 5 names mode 6", [] { return withByte(validSix(), pl::blockOffset(pl::kVersion6, 4), 6); }, "mode 6"},
    {"block 6 names mode 255", [] { return withByte(validSix(), pl::blockOffset(pl::kVersion6, 5), 255); }, "mode 255"},
    {"input name not UTF-8", [] { return withByte(validSix(), 21682 + pl::kTailInputNames + 12, 0xFF); },
     "input name 2"},
    {"output name cut inside a character",
     [] {
         Bytes bytes = validSix();
         const std::size_t field = 21682 + pl::kTailOutputNames + 10 * 15;
         // Nine letters and the first byte of a two-byte UTF-8 character fill the 10-byte field
         // exactly. Only those ten bytes are copied, without the literal's closing zero. Field 15,
         // counted from 0, is output name 16.
         const char text[] = "abcdefghi\xC3";
         std::copy(text, text + 10, bytes.begin() + field);
         return bytes;
     },
     "output name 16"},
    // Values the file can hold but the screens cannot set: they would reach the DSP as something else.
    {"volume -33 dB", [] { return withU16(validSix(), inBlock(1, pl::kVolumes + 2 * 4), -3300); },
     "MODE 2, output 5: volume -33.00 dB is outside -20.00 ... +20.00 dB"},
    {"volume +20.25 dB", [] { return withU16(validSix(), inBlock(0, pl::kVolumes), 2025); },
     "MODE 1, output 1: volume +20.25 dB is outside"},
    {"gain -32.25 dB", [] { return withU16(validSix(), eqField(0, 2, pl::kEqGains, 7, 2), -3225); },
     "MODE 1, output 3, band 8: gain -32.25 dB is outside -30.00 ... +10.00 dB"},
    {"delay 20.02 ms", [] { return withU16(validSix(), inBlock(5, pl::kDelays + 2 * 15), 1001); },
     "MODE 6, output 16: delay 20.02 ms is outside 0.00 ... 20.00 ms"},
    {"phase 2", [] { return withByte(validSix(), inBlock(2, pl::kPhases + 3), 2); }, "MODE 3, output 4: phase 2"},
    {"Q 0", [] { return withByte(validSix(), eqField(3, 0, pl::kEqQValues, 0, 1), 0); },
     "MODE 4, output 1, band 1: Q 0.0 is outside 0.1 ... 10.0"},
    {"Q 10.1", [] { return withByte(validSix(), eqField(3, 0, pl::kEqQValues, 35, 1), 101); }, "band 36: Q 10.1"},
    {"band frequency 19 Hz", [] { return withU16(validSix(), eqField(4, 9, pl::kEqFrequencies, 2, 2), 19); },
     "MODE 5, output 10, band 3: frequency 19 Hz is outside 20 ... 20000 Hz"},
    {"high-pass 20001 Hz",
     [] { return withU16(validSix(), inBlock(0, pl::kFilters + pl::kFilterHighFrequency), 20001); },
     "MODE 1, output 1: high-pass frequency 20001 Hz is outside 20 ... 20000 Hz"},
    {"low-pass slope -7",
     [] { return withByte(validSix(), inBlock(0, pl::kFilters + 6 + pl::kFilterLowSlope), 0xF9); },
     "MODE 1, output 2: low-pass slope -7 dB/oct is none of"},
    {"master volume 123", [] { return withByte(validSix(), inBlock(2, pl::kMasterVolume), 123); },
     "MODE 3: master volume +123 dB is outside -30 ... +5 dB"},
    {"route 101 %", [] { return withByte(validSix(), inBlock(0, pl::kLowRoute + 16 + 2), 101); },
     "MODE 1, low-level input 2 to output 3: share 101 % is outside 0 ... 100 %"},
    {"mix slot input 16", [] { return withByte(validSix(), inBlock(1, pl::kVersion6.mixSources + 2), 16); },
     "MODE 2, mix slot 3: input 16"},
    {"noise gate -49 dB", [] { return withByte(validSix(), inBlock(0, pl::kVersion6.noiseValues + 2), 0xCF); },
     "MODE 1, noise gate 2: threshold -49 dB is outside -90 ... -50 dB"},
    {"noise gate 0 s", [] { return withByte(validSix(), inBlock(0, pl::kVersion6.noiseValues + 5), 0); },
     "MODE 1, noise gate 3: time 0 s is outside 1 ... 20 s"},
    {"frequency mixing rear 101", [] { return withByte(validSix(), inBlock(0, pl::kVersion6.frequencyMix + 2), 101); },
     "MODE 1, frequency mixing: rear 101 is outside 0 ... 100"},
    {"source 8", [] { return withByte(validSix(), 21682 + pl::kTailSource, 8); },
     "input source 8 is outside 0 ... 7"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenFile. Without it a failing case would print the raw bytes of the struct.
void PrintTo(const BrokenFile& broken, std::ostream* os)
{
    *os << broken.what;
}

class BrokenFileTest : public PresetTest, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenFileTest, FailsWithAReasonAndChangesNothing)
{
    // A store that differs from the file everywhere, and a mode being edited.
    DataCenter::selectMode(4);
    // An unsaved edit in the working copy: a failed load must not reselect the mode, as that would
    // drop it.
    DataCenter::activeMode.delays[3] = 99;
    DataCenter::inputNames[2] = "Keep";
    DataCenter::source = 1;
    const StoreSnapshot before = StoreSnapshot::take();

    write(file("broken.tuner"), GetParam().make());
    const PresetResult result = Config::load(file("broken.tuner"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
    // Holds for defects in the tail too, such as source 8, so no mode block may remain in the
    // store before the whole file has been judged.
    EXPECT_EQ(StoreSnapshot::take(), before);
}

// GoogleTest takes only letters, digits and underscores in these names and needs them to be
// unique, so "volume -33 dB" becomes volume__33_dB. Two rows that differ only in punctuation would
// collide.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFileTest, ::testing::ValuesIn(kBrokenFiles), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST_F(ConfigTest, MissingFileFailsAndChangesNothing)
{
    const StoreSnapshot before = StoreSnapshot::take();
    const PresetResult result = Config::load(file("nowhere.tuner"));
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(StoreSnapshot::take(), before);
}

TEST_F(ConfigTest, ValuesAtTheEdgesOfTheirRangesLoad)
{
    PresetContent content = distinctContent(6);
    ModeModel& mode = content.modes[1];
    // These are the outermost accepted values, the counterparts of the refused ones in
    // kBrokenFiles: -20.00 and +20.00 dB here, and 1000 steps of 0.02 ms, 20.00 ms, for the delay.
    mode.volumes[0] = -2000;
    mode.volumes[1] = 2000;
    mode.delays[0] = 0;
    mode.delays[1] = 1000;
    // Gain -30.00 dB at 20 Hz with Q 0.1; the next line takes the other end, +10.00 dB at 20000 Hz
    // with Q 10.0.
    mode.equalizers[0][0] = {1, -3000, 20, 1};
    mode.equalizers[0][1] = {1, 1000, 20000, 100};
    mode.crossOvers[0] = {20, -48, 20000, 0};
    mode.masterVolume = 5;
    mode.highRoute[0][0] = 100;
    // 15 is the highest input number and 16 is refused, yet 255 is accepted beside them.
    mode.mixSources = {15, 255, 0, 1, 2, 3};
    mode.noises[0] = {1, -50, 20, true};
    mode.noises[1] = {0, -90, 1, false};
    // -1 and the 255 used for the next mode become the same byte, 0xFF, so both load as -1 and
    // pass the check for 0 to 100.
    mode.frequencyMix = {1, 100, -1};
    content.modes[2].masterVolume = -30;
    content.modes[2].frequencyMix = {0, 0, 255}; // not set, as the store holds it
    content.source = 7;
    write(file("edges.tuner"), PresetCodec::encode(content));
    const PresetResult result = Config::load(file("edges.tuner"));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(DataCenter::modes[1].equalizers[0][1], (EqualizerModel{1, 1000, 20000, 100}));
    EXPECT_EQ(DataCenter::modes[2].frequencyMix[2], -1);
}

TEST_F(ConfigTest, AVersionFiveFileIsNotJudgedByTheMixingSlotsItDoesNotCarry)
{
    write(file("five.tuner"), PresetCodec::encode(distinctContent(5)));
    // A file that carried 99 would be refused, as 16 already is. This value belongs to the store,
    // so the load must neither reject it nor change it.
    DataCenter::modes[0].mixSources[0] = 99;
    const PresetResult result = Config::load(file("five.tuner"));
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(DataCenter::modes[0].mixSources[0], 99);
}

TEST_F(ConfigTest, TrailingBytesAfterTheTailAreIgnored)
{
    Bytes image = validSix();
    // One byte beyond the tail, still far below the limit of a megabyte.
    image.push_back(0xAB);
    write(file("long.tuner"), image);
    ASSERT_TRUE(Config::load(file("long.tuner")));
    EXPECT_EQ(DataCenter::source, 3);
}

TEST_F(ConfigTest, LongNamesAreCutAtACharacterBoundary)
{
    DataCenter::inputNames[0] = "abcdefghi€";       // the euro sign would straddle byte 10
    DataCenter::inputNames[1] = "日本語のテキスト"; // three bytes a character
    // The limit is 10 bytes, not 10 characters. "ü" takes two, so "Düsseldor" is nine characters
    // and exactly ten bytes. Three Japanese characters take nine, and a fourth would need bytes 10
    // to 12, so it is dropped whole.
    DataCenter::outputNames[0] = "Düsseldorf!";
    DataCenter::outputNames[1] = "0123456789ABC";
    ASSERT_TRUE(Config6::save(file("names.tuner")));
    DataCenter::restoreDefaults();
    ASSERT_TRUE(Config::load(file("names.tuner")));
    EXPECT_EQ(DataCenter::inputNames[0], "abcdefghi");
    EXPECT_EQ(DataCenter::inputNames[1], "日本語");
    EXPECT_EQ(DataCenter::outputNames[0], "Düsseldor");
    EXPECT_EQ(DataCenter::outputNames[1], "0123456789");
}

TEST_F(ConfigTest, SaveReplacesAnExistingFile)
{
    write(file("target.tuner"), Bytes{1, 2, 3});
    DataCenter::source = 7;
    ASSERT_TRUE(Config6::save(file("target.tuner")));
    EXPECT_EQ(read(file("target.tuner")), Config6::image());
    // Counts the entries of the folder, so a leftover under whatever name would be seen.
    EXPECT_EQ(std::distance(fs::directory_iterator(_folder), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(ConfigTest, SaveIntoAMissingFolderReports)
{
    const PresetResult result = Config6::save(file("no/such/folder/x.tuner"));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot write"), std::string::npos) << result.error;
}

TEST_F(ConfigTest, SaveOverAFolderKeepsItAndReports)
{
    // The entry inside shows that the folder was not emptied or swapped for a file when the save
    // failed.
    fs::create_directories(file("taken.tuner") / "inside");
    const PresetResult result = Config6::save(file("taken.tuner"));
    EXPECT_FALSE(result);
    EXPECT_TRUE(fs::is_directory(file("taken.tuner") / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(_folder), fs::directory_iterator()), 1)
        << "the temporary file is removed";
}

#if defined(__unix__)
TEST_F(ConfigTest, SaveKeepsThePermissionBitsOfTheFileItReplaces)
{
    // 0600 and 0750 differ from each other, so a save that gave every file the same default bits
    // would fail in at least one round.
    for (const fs::perms kept : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}) {
        const fs::path path = file("private.tuner");
        write(path, Bytes{1, 2, 3});
        fs::permissions(path, kept);
        ASSERT_TRUE(Config6::save(path));
        EXPECT_EQ(fs::status(path).permissions(), kept);
        EXPECT_EQ(read(path), Config6::image());
    }
}

TEST_F(ConfigTest, SaveThroughASymbolicLinkReplacesTheFileItPointsTo)
{
    fs::create_directories(file("store"));
    write(file("store") / "real.tuner", Bytes{1, 2, 3});
    // A relative link target is resolved from the folder of the link, not from the working
    // directory. The chain is link, then middle, then store/real, so the save has to follow more
    // than one step.
    fs::create_symlink("store/real.tuner", file("middle.tuner"));
    fs::create_symlink("middle.tuner", file("link.tuner"));
    DataCenter::source = 5;

    ASSERT_TRUE(Config6::save(file("link.tuner")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file("link.tuner"))));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file("middle.tuner"))));
    EXPECT_EQ(fs::read_symlink(file("link.tuner")), fs::path("middle.tuner"));
    EXPECT_EQ(read(file("store") / "real.tuner"), Config6::image());
    // The count is taken in the target's folder, so it covers a temporary file made there rather
    // than next to the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(file("store")), fs::directory_iterator()), 1)
        << "no temporary file is left beside the target";

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("store/new.tuner", file("dangling.tuner"));
    ASSERT_TRUE(Config6::save(file("dangling.tuner")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file("dangling.tuner"))));
    EXPECT_EQ(read(file("store") / "new.tuner"), Config6::image());
}

// Only regular files are read: a device or a pipe could feed bytes without end or block forever.
TEST_F(ConfigTest, LoadRefusesDevicesAndPipesWithoutReadingThem)
{
    const StoreSnapshot before = StoreSnapshot::take();
    // /dev/zero never reaches an end, so the refusal has to come from the file type and not from
    // counting bytes.
    const PresetResult zero = Config::load("/dev/zero");
    EXPECT_FALSE(zero);
    EXPECT_NE(zero.error.find("not a regular file"), std::string::npos) << zero.error;

    const fs::path fifo = file("pipe.tuner");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for reading blocks until a writer appears. The load therefore runs in its own
    // thread, and the wait of 10 seconds turns a hang into a failure.
    std::promise<PresetResult> done;
    std::future<PresetResult> result = done.get_future();
    std::thread reader([&] { done.set_value(Config::load(fifo)); });
    const bool finished = result.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!finished) {
        // Let the blocked reader go: a writer that closes at once ends its read.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails when nobody is reading the pipe, for instance if the load
        // finished just after the wait ran out, so there may be nothing to close.
        if (writer >= 0)
            ::close(writer);
    }
    // A std::thread destroyed while still joinable ends the program, so the join comes before any
    // check. It also keeps `done` and `fifo` alive for as long as the thread uses them.
    reader.join();
    EXPECT_TRUE(finished) << "reading a pipe blocked";
    const PresetResult piped = result.get();
    EXPECT_FALSE(piped);
    EXPECT_NE(piped.error.find("not a regular file"), std::string::npos) << piped.error;
    EXPECT_EQ(StoreSnapshot::take(), before);
}

using ConfigDeathTest = PresetTest;

// The save runs in a child process without root's rights, so that the folder's
// missing write permission applies.
TEST_F(ConfigDeathTest, SaveIntoAnUnwritableFolderKeepsTheOldFileAndReports)
{
    const fs::path folder = file("locked");
    fs::create_directories(folder);
    const Bytes previous = PresetCodec::encode(distinctContent(6));
    write(folder / "mine.tuner", previous);
    // Read and execute without write: the old file can still be opened, but no new entry can be
    // created in the folder or renamed into it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The old file holds source 3, so an overwrite would show in the byte comparison below.
    DataCenter::source = 9;

    // Root is not bound by the write bit, so the child gives up its rights, group first, because
    // after setuid it could no longer change the group. Exit code 4 means that this failed, 3 that
    // the save was refused and 0 that it went through; only 3 passes. The error goes to stderr,
    // where the pattern is matched. _Exit skips static destructors and exit handlers, so the child
    // runs no cleanup that belongs to the parent.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(4);
            const PresetResult result = Config6::save(folder / "mine.tuner");
            std::fprintf(stderr, "%s\n", result.error.c_str());
            std::_Exit(result.ok ? 0 : 3);
        },
        ::testing::ExitedWithCode(3), "cannot write .*mine.tuner");

    // Gives the owner write access again, without which the entries in the folder could not be
    // deleted. A failed EXPECT_EXIT does not end the function, so this line is reached in that
    // case too.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(read(folder / "mine.tuner"), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
#endif

} // namespace
} // namespace korvell::preset_test
