/*
 * Feeds calibration texts to the parser and checks the sensitivity, the response and the
 * correction that come out. It then installs parsed calibrations in a RealTimeAnalyzer and checks
 * that its band levels fall by that correction. Those tests push the same samples into a plain and
 * a calibrated analyser, so the difference between the two readings is the calibration alone. The
 * last test is built on Unix only and makes a real FIFO in the temporary directory.
 */
#include "core/rta/microphone_calibration.h"
#include "core/rta/microphone_calibration_result.h"
#include "core/rta/real_time_analyzer.h"
#include "support/core/fuzz_seeds.h"
#include "support/core/unblocked_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#if defined(__unix__)
#include <sys/stat.h>
#endif

namespace korvell {
namespace {

TEST(MicrophoneCalibration, ReadsTheFormsMakersWrite)
{
    struct Case {
        const char* text;
        double sensitivity;
        // The response level alone at 1 kHz; the check below adds the sensitivity to it.
        double at1k;
        std::size_t points;
    };
    // The comma has two roles. In "10,0.0" it separates the columns; in "20;0,5" the semicolon
    // does that and the comma is the decimal sign, so "1000;-0,25" is -0.25 dB at 1 kHz.
    const Case cases[] = {
        {"\"Sens Factor =-.7dB, SERNO: 7001234\"\n20 -1.5\n1000 0.0\n20000 2.0\n", -0.7, 0.0, 3},
        {"* calibration\r\nSens Factor: +1.25 dB\r\n20\t-1.5\t3.0\r\n1000\t0.5\t0.0\r\n20000\t2.0\t-4\r\n", 1.25, 0.5, 3},
        {"# no sensitivity\n10,0.0\n1000,1.0\n", 0.0, 1.0, 2},
        {"20;0,5\n1000;-0,25\n2000;0\n", 0.0, -0.25, 3},
    };
    for (const Case& c : cases) {
        fuzz_seeds::keepCalibration(c.text);
        const MicrophoneCalibrationResult read = MicrophoneCalibration::parse(c.text);
        ASSERT_TRUE(read) << c.text << read.message();
        EXPECT_DOUBLE_EQ(read.calibration.sensitivityDb(), c.sensitivity) << c.text;
        EXPECT_EQ(read.calibration.response().size(), c.points) << c.text;
        // The second text has a third column, and it must not turn up as phase.
        EXPECT_FALSE(read.calibration.response().hasPhase());
        // The correction is the sum of both parts: for the second text 0.5 dB of response and 1.25
        // dB of sensitivity give 1.75 dB.
        EXPECT_NEAR(read.calibration.correctionAt(1000.0), c.at1k + c.sensitivity, 1e-9) << c.text;
    }
}

TEST(MicrophoneCalibration, ErrorsNameTheLine)
{
    struct Case {
        const char* text;
        int line;
        const char* mentions;
    };
    const Case cases[] = {
        {"Sens Factor = loud\n20 0\n1000 0\n", 1, "Sens Factor"},
        {"Sens Factor=-1dB\nSens Factor=-2dB\n20 0\n1000 0\n", 2, "second"},
        {"20 0\n1000 0\n500 1\n", 3, "rise"},
        {"20 0\n1000 nan\n", 2, "NaN"},
        {"20 0\n1000 x\n", 2, "not a number"},
        {"* nothing\n", 0, "no numbers"},
        {"1000 0\n", 0, "only 1"},
        // Numbers no microphone is off by, which would overflow the display's sums.
        {"Sens Factor=1e308dB\n20 0\n1000 0\n", 1, "more than 100 dB"},
        {"Sens Factor = -100.5 dB\n20 0\n1000 0\n", 1, "more than 100 dB"},
        {"20 0\n1000 400\n", 0, "1000 Hz is more than 100 dB"},
        // Beyond what any measurement file may hold, the reader refuses the line.
        {"20 0\n1000 1e308\n", 2, "beyond"},
        {"20 -101\n1000 0\n", 0, "20 Hz is more than 100 dB"},
        // Beyond what a double holds: named, never read as 0 dB.
        {"20 0\n1000 1e309\n", 2, "the number \"1e309\" is out of range"},
        {"1e309 0\n1000 0\n", 1, "the number \"1e309\" is out of range"},
        {"Sens Factor = 1e309 dB\n20 0\n1000 0\n", 1, "the \"Sens Factor\" number \"1e309\" is out of range"},
    };
    for (const Case& c : cases) {
        fuzz_seeds::keepCalibration(c.text);
        const MicrophoneCalibrationResult read = MicrophoneCalibration::parse(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.line, c.line) << c.text << " -> " << read.message();
        EXPECT_NE(read.message().find(c.mentions), std::string::npos) << read.message();
        // Rows read before the error must not be left behind as half a calibration.
        EXPECT_TRUE(read.calibration.empty());
    }
    // A path that does not exist gives a failed result, not an exception.
    EXPECT_FALSE(MicrophoneCalibration::parseFile("/nonexistent/mic.cal"));
}

TEST(MicrophoneCalibration, InterpolatesOverLogFrequencyAndHoldsItsEnds)
{
    // Two points, 0 dB at 100 Hz and 4 dB at 1 kHz, without phase. The sensitivity of -1 dB is
    // part of each result below.
    const MicrophoneCalibration cal(Measurement{{100.0, 1000.0}, {0.0, 4.0}, {}}, -1.0);
    // The geometric mean, about 316 Hz, is halfway on a logarithmic axis, so the response gives 2
    // dB. A linear axis would give about 0.96 dB there.
    EXPECT_NEAR(cal.correctionAt(std::sqrt(100.0 * 1000.0)), 2.0 - 1.0, 1e-9);
    // Outside the measured range the nearest end holds and nothing is extrapolated: 0 - 1 dB below
    // 100 Hz, 4 - 1 dB above 1 kHz.
    EXPECT_NEAR(cal.correctionAt(10.0), -1.0, 1e-9);
    EXPECT_NEAR(cal.correctionAt(20000.0), 3.0, 1e-9);
    // NaN gives the same correction as a frequency below the range, so it cannot spread into the
    // levels.
    EXPECT_NEAR(cal.correctionAt(std::nan("")), -1.0, 1e-9);
}

// The largest deviations accepted, at frequencies so far apart (or so close to
// 0 Hz) that their ratio overflows, still give a finite correction between
// their levels everywhere the analyser asks.
TEST(MicrophoneCalibration, ExtremeFilesGiveFiniteCorrections)
{
    // 1e300 / 1e-300 overflows a double, and 4.9e-324 is the smallest double above zero. The last
    // text puts two points one rounding step apart, where the logarithm of their ratio is almost
    // zero.
    const char* texts[] = {
        "Sens Factor=-100dB\n4.9e-324 100\n1000 -100\n",
        "1e-307,0.5\n1000,0\n20000,-1\n",
        "1e-300 -100\n1e300 100\n",
        "1 0\n1.0000000000000002 100\n2 -100\n",
    };
    for (const char* text : texts) {
        const MicrophoneCalibrationResult read = MicrophoneCalibration::parse(text);
        ASSERT_TRUE(read) << text << read.message();
        const MicrophoneCalibration& cal = read.calibration;
        for (double f = 1.0; f < 200000.0; f *= 1.05) {
            // The limit applies to the response alone. With its sensitivity included, the first
            // text would reach -200 dB from 1 kHz upwards.
            const double c = cal.correctionAt(f) - cal.sensitivityDb();
            ASSERT_TRUE(std::isfinite(c)) << text << " at " << f;
            ASSERT_LE(std::fabs(c), MicrophoneCalibration::kMaxDeviationDb + 1e-9) << text << " at " << f;
        }
    }
}

TEST(MicrophoneCalibration, IsTakenOffTheReading)
{
    // The response is 0 dB up to 500 Hz and 3 dB from 2 kHz, so one constant offset for all bands
    // cannot pass.
    const MicrophoneCalibrationResult read =
        MicrophoneCalibration::parse("Sens Factor =1.5dB\n20 0\n500 0\n2000 3\n20000 3\n");
    ASSERT_TRUE(read);
    std::vector<float> samples(48000);
    // One second of a 4 kHz sine. Its amplitude of 0.5 reads 20 * log10(0.5) = -6.02 dB without a
    // calibration.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 4000.0 * i / 48000.0));
    RealTimeAnalyzer plain, calibrated;
    calibrated.setCalibration(read.calibration);
    plain.push(samples);
    calibrated.push(samples);
    const auto p = plain.reading(), c = calibrated.reading();
    // Both analysers saw identical samples, so even bands that hold only leakage must differ by
    // the correction to within rounding.
    for (std::size_t i = 0; i < p.levels.size(); ++i)
        EXPECT_NEAR(p.levels[i] - c.levels[i], read.calibration.correctionAt(p.centres[i]), 1e-9);
    // At 4 kHz the microphone reads 3 dB + 1.5 dB high.
    const auto band = static_cast<std::size_t>(std::max_element(c.levels.begin(), c.levels.end()) - c.levels.begin());
    EXPECT_NEAR(c.levels[band], -6.02 - 4.5, 0.5);
}

// The sensitivity factor is this microphone's offset from its nominal
// sensitivity: a microphone that is 0.7 dB less sensitive ("-.7dB") reads
// 0.7 dB low, so the display adds 0.7 dB; one that is 1.5 dB more sensitive
// shows 1.5 dB less. The same at every frequency.
TEST(MicrophoneCalibration, TheSensitivityFactorIsTakenOffEveryBand)
{
    // The second line also carries AGain=18dB, which must not enter the sensitivity.
    const struct {
        const char* line;
        double sensitivity;
    } cases[] = {
        {"Sens Factor =-.7dB, SERNO: 7001234", -0.7},
        {"\"Sens Factor =-1.378dB, AGain=18dB, SERNO: 7012345\"", -1.378},
        {"Sens Factor: +1.5 dB", 1.5},
    };
    std::vector<float> samples(48000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0));
    RealTimeAnalyzer plain;
    plain.push(samples);
    const auto p = plain.reading();
    for (const auto& c : cases) {
        // A response of 0 dB throughout leaves the sensitivity as the whole correction.
        const MicrophoneCalibrationResult read =
            MicrophoneCalibration::parse(std::string(c.line) + "\n20 0\n1000 0\n20000 0\n");
        ASSERT_TRUE(read) << c.line;
        RealTimeAnalyzer calibrated;
        calibrated.setCalibration(read.calibration);
        calibrated.push(samples);
        const auto shown = calibrated.reading();
        for (std::size_t i = 0; i < p.levels.size(); ++i)
            ASSERT_NEAR(shown.levels[i] - p.levels[i], -c.sensitivity, 1e-9) << c.line << " at " << p.centres[i];
        const auto band =
            static_cast<std::size_t>(std::max_element(shown.levels.begin(), shown.levels.end()) - shown.levels.begin());
        EXPECT_NEAR(shown.levels[band], -6.02 - c.sensitivity, 0.3) << c.line;
    }
}

// Saved as "Unicode" by a Windows program: read like UTF-8.
TEST(MicrophoneCalibration, ReadsUtf16WithAByteOrderMark)
{
    const std::string ascii = "\"Sens Factor =-.7dB\"\r\n20\t-1.5\r\n1000\t0.5\r\n";
    std::string text = "\xFF\xFE";
    // The text is ASCII, so its little-endian UTF-16 form is each character followed by a zero
    // byte. The braces build a string of two bytes; appending a C string would stop at the zero.
    for (const char c : ascii)
        text += std::string{c, '\0'};
    const MicrophoneCalibrationResult read = MicrophoneCalibration::parse(text);
    ASSERT_TRUE(read) << read.message();
    EXPECT_DOUBLE_EQ(read.calibration.sensitivityDb(), -0.7);
    EXPECT_EQ(read.calibration.response().size(), 2u);
}

#if defined(__unix__)
// The calibration LOAD once read /dev/zero until memory ran out and froze on a FIFO.
TEST(MicrophoneCalibration, AFileThatIsADeviceOrAFifoIsRefusedAtOnce)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvell-calibration-fifo";
    // The folder name is fixed, so leftovers of a run that ended early are removed first; mkfifo
    // fails if the path exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path fifo = folder / "mic.cal";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero never ends, and opening a FIFO for reading normally waits for a writer, so both
    // have to be refused by their file type.
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), fifo}) {
        MicrophoneCalibrationResult read;
        // Set to success first, so the checks below pass only if parseFile really returned a
        // refusal.
        read.ok = true;
        EXPECT_TRUE(test_support::finishesWithoutBlocking(fifo, [&] { read = MicrophoneCalibration::parseFile(path); }))
            << path;
        EXPECT_FALSE(read) << path;
        EXPECT_NE(read.error.find("not a regular file"), std::string::npos) << read.error;
    }
    std::filesystem::remove_all(folder);
}
#endif

} // namespace
} // namespace korvell
