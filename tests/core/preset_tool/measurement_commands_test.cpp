#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/filter_list.h"
#include "core/measurement/output_response.h"
#include "core/preset/preset_codec.h"
#include "core/preset/preset_file.h"
#include "preset_tool.h"
#include "support/core/preset_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvell::preset_test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

class MeasurementCommandsTest : public PresetTest {
  protected:
    static ToolRun run(std::vector<std::string> args)
    {
        std::ostringstream out;
        std::ostringstream err;
        const int code = runPresetTool(args, out, err);
        return {code, out.str(), err.str()};
    }

    std::string presetFile(const std::string& name, const PresetContent& content = distinctContent(6))
    {
        const fs::path path = file(name);
        EXPECT_TRUE(PresetFile::replace(path, PresetCodec::encode(content)));
        return path.string();
    }

    std::string textFile(const std::string& name, const std::string& text)
    {
        const fs::path path = file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The measurement file of a speaker made of these peaking filters, at 82 dB,
    // 300 points from 20 Hz to 20 kHz.
    static std::string measuredText(const std::vector<BandSetting>& made)
    {
        std::vector<double> frequencies;
        for (int i = 0; i < 300; ++i)
            frequencies.push_back(20.0 * std::pow(1000.0, i / 299.0));
        const std::vector<Complex> response = OutputResponse::bands(made, frequencies);
        std::string text = "frequency,spl\n";
        for (std::size_t i = 0; i < frequencies.size(); ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "%.5f,%.5f\n", frequencies[i],
                          82.0 + 20.0 * std::log10(std::abs(response[i])));
            text += line;
        }
        return text;
    }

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
    const std::string in = presetFile("in.tuner");
    const std::string list = textFile("list.txt", "Preamp: 0 dB\n"
                                                  "Filter 1: ON PK Fc 45 Hz Gain -7.5 dB Q 3.0\n"
                                                  "Filter 2: ON PK Fc 3150 Hz Gain 2.0 dB Q 0.8\n");
    const std::string out = file("out.tuner").string();
    // The preamp is not a band: reported, and nothing written without acceptance.
    const ToolRun refused = run({"filters", "import", list, in, out, "--output", "3L", "--mode", "2"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("line 1: preamp"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(out));

    const ToolRun accepted = run({"filters", "import", list, in, out, "--output", "3L", "--mode", "2", "--accept-partial"});
    ASSERT_EQ(accepted.code, 0) << accepted.err;
    EXPECT_NE(accepted.out.find("2 bands on output 3L of MODE 2"), std::string::npos) << accepted.out;
    const PresetContent written = read(out);
    const std::vector<BandSetting> expected = {{45.0, -7.5, 3.0}, {3150.0, 2.0, 0.8}};
    EXPECT_EQ(OutputResponse::activeBands(written.modes[1].equalizers[4]), expected);
    // Everything else is as it was.
    PresetContent rest = written;
    const PresetContent original = read(in);
    rest.modes[1].equalizers[4] = original.modes[1].equalizers[4];
    EXPECT_EQ(rest, original);

    const ToolRun exported = run({"filters", "export", out, "--output", "5", "--mode", "2"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, FilterList::write(expected));
}

TEST_F(MeasurementCommandsTest, TheFitWritesBandsThatBringTheMeasurementToTheTarget)
{
    // A speaker made of known peaking filters.
    const std::vector<BandSetting> made = {{90.0, 6.0, 2.0}, {700.0, -5.0, 1.5}, {4200.0, 4.0, 3.0}};
    const std::string text = measuredText(made);
    PresetContent flat;
    flat.version = 6;
    const std::string in = presetFile("flat.tuner", flat);
    const std::string out = file("fitted.tuner").string();
    const ToolRun fitted = run({"fit", "--output", "2", "--measurement", textFile("m.csv", text), "--range", "30",
                                "16000", "--max-boost", "6", "--smoothing", "0", in, out});
    ASSERT_EQ(fitted.code, 0) << fitted.err;
    const nlohmann::json json = nlohmann::json::parse(fitted.out);
    EXPECT_EQ(json["output"], "1R");
    EXPECT_GT(json["rms_before_db"].get<double>(), 2.0);
    EXPECT_LT(json["rms_after_db"].get<double>(), 0.6);
    std::vector<BandSetting> reported;
    for (const auto& band : json["bands"])
        reported.push_back({band["frequency_hz"].get<double>(), band["gain_db"].get<double>(), band["q"].get<double>()});
    ASSERT_FALSE(reported.empty());
    for (const BandSetting& band : reported)
        EXPECT_TRUE(DspBandLimits::fits(band)) << band.frequency << " " << band.gain << " " << band.q;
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
    EXPECT_GT(kept["rms_after_db"].get<double>(), 1.5);
    EXPECT_LT(lowered["rms_after_db"].get<double>(), 1.0);
    EXPECT_LT(lowered["rms_after_db"].get<double>(), 0.5 * kept["rms_after_db"].get<double>()) << kept << lowered;
    EXPECT_LT(lowered["target_level_db"].get<double>(), kept["target_level_db"].get<double>() - 6.0);
    for (const auto& band : lowered["bands"])
        EXPECT_LE(band["gain_db"].get<double>(), 0.0);
}

TEST_F(MeasurementCommandsTest, BadCommandsAndFilesWriteNothing)
{
    const std::string in = presetFile("in.tuner");
    const std::string good = textFile("good.txt", "20 80\n50 80\n100 80\n200 80\n500 80\n1000 80\n2000 80\n"
                                                  "5000 80\n10000 80\n20000 80\n");
    const std::string falling = textFile("falling.txt", "20 80\n50 80\n40 80\n");
    const std::string out = file("out.tuner").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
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
    };
    for (const Case& c : cases) {
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.code, c.code) << c.args[0] << " " << c.message << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out)) << c.message;
    }
}

} // namespace
} // namespace korvell::preset_test
