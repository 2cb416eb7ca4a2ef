/*
 * Runs one command of the preset tool and turns its outcome into an exit code. runPresetTool calls
 * runCommand, which picks a function by the first argument and then checks that the output really
 * arrived. The commands share one path: check the arguments, decode a preset into a PresetContent,
 * then print from it or change it in memory and encode it to the output file. Helpers report
 * faults by throwing UsageError or InputError, which runCommand turns into a message and a code.
 * The curve command works through the process-wide store instead, so it holds a StoreGuard that
 * puts the store back afterwards.
 */
#include "preset_tool.h"

#include "core/curve/response_cache.h"
#include "core/measurement/auto_eq.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/filter_list.h"
#include "core/measurement/fractional_octave_smoother.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/output_fit.h"
#include "core/measurement/output_response.h"
#include "core/measurement/target_curve.h"
#include "core/models/selection.h"
#include "core/preset/preset_codec.h"
#include "core/preset/preset_file.h"
#include "core/store/data_center.h"
#include "core/util/bounded_file_reader.h"
#include "core/util/build_version.h"
#include "preset_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace korvell {

namespace {

// Goes to out with success for --help, and to err with the usage code when there are no arguments.
// The ranges and defaults here are written by hand, so a change to a parseNumber or parseReal
// limit, or to the default smoothing or mode, has to be repeated here where the text names it.
constexpr const char* kUsage = R"(Usage: korvell-preset COMMAND ...

Inspects, converts and plots ".tuner" preset files (versions 5 and 6).

Commands:
  show FILE                         version, saved modes, source, slave flag,
                                    names and a short summary of every mode
  export FILE                       the whole preset as JSON on standard output
  import JSON OUT.tuner             writes the preset described by JSON (as made
                                    by export) to OUT.tuner
  curve FILE --mode M --output O    the EQ response of output O (1..16 or 1L..8R)
                                    in MODE M (1..6) as CSV: frequency_hz,gain_db
  upgrade IN.tuner OUT.tuner        rewrites a version-5 preset as version 6
  filters export FILE --output O [--mode M]
                                    output O's active bands in MODE M (default 1)
                                    as a filter list ("Filter 1: ON PK Fc ...")
  filters import LIST IN.tuner OUT.tuner --output O [--mode M] [--accept-partial]
                                    replaces output O's bands with the peaking
                                    filters of LIST; lines that cannot become
                                    bands are listed and nothing is written
                                    unless --accept-partial is given
  fit --output O --measurement FILE [--target FILE] [--range LO HI] [--bands K]
      [--max-boost DB] [--max-level-drop DB] [--smoothing N] [--mode M]
      IN.tuner OUT.tuner
                                    fits output O's bands to bring the measured
                                    response to the target (flat by default) and
                                    writes them; prints JSON with the bands and
                                    the RMS error before and after in dB;
                                    --max-level-drop (0..24 dB) lets the fit
                                    lower the whole output that far below the
                                    response's median to fill dips (default:
                                    0 cuts only, the largest boost with boosts)
  --help                            this text
  --version                         the version of korvell-preset

Exit status: 0 success, 1 bad input file or output that cannot be written,
2 usage error.
)";

// An exported preset is about half a megabyte; anything far larger is not one.
constexpr BoundedFileReader::Format kJsonFormat{"a preset in JSON", 16 * 1024 * 1024};
// Lines that cannot become bands, listed one by one before the rest are counted.
constexpr int kListedIssues = 10;

// A bad command line: the message goes to standard error with the exit code 2.
struct UsageError {
    // Without the "korvell-preset: " prefix and the line end, which runCommand adds. The struct
    // does not derive from std::exception, so it needs its own handler there.
    std::string message;
};

// A file that cannot be read, parsed or written: exit code 1.
struct InputError {
    // Names the file where the thrower knows it, since runCommand adds only the tool's name in
    // front.
    std::string message;
};

// Shortest decimal text that reads back as the same double, independent of the locale, so the CSV
// has a point as its decimal separator: 0.1 gives "0.1", not "0.100000".
std::string text(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer has room to spare
    // and to_string is a mere fallback.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// Fixed number of decimals for the readable summary, where text() would vary in length:
// fixed(-6.0, 2) gives "-6.00".
std::string fixed(double value, int decimals)
{
    std::ostringstream stream;
    stream.setf(std::ios::fixed);
    stream.precision(decimals);
    stream << value;
    return stream.str();
}

// A path given as UTF-8 text. A std::string would be read in the system's
// code page on Windows, which cannot spell every name.
std::filesystem::path pathOf(const std::string& utf8)
{
    // The copy keeps the bytes as they are; it is the char8_t element type that makes path decode
    // them as UTF-8.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Parses a preset file; fields files do not carry take their defaults.
PresetContent readPreset(const std::string& path)
{
    Bytes bytes;
    // The read error is passed on as it stands, while the decoder below sees only bytes and so has
    // the path put in front of its error.
    if (PresetResult read = PresetFile::read(pathOf(path), bytes); !read)
        throw InputError{read.error};
    // Value-initialised modes serve as the decoder's fallback. The upgrade command depends on
    // this: the mixing slots absent from version 5 are already filled in when it changes the
    // version.
    std::array<ModeModel, kModeCount> defaults{};
    PresetDecodeResult decoded = PresetCodec::decode(bytes, defaults);
    if (!decoded.result)
        throw InputError{path + ": " + decoded.result.error};
    return decoded.content;
}

// Returns the whole text or throws. The format carries the description and the size limit of the
// expected file, so each caller passes the one for its own kind of input.
std::string readText(const std::string& path, const BoundedFileReader::Format& format)
{
    std::string text;
    if (const FileReadResult read = BoundedFileReader::read(pathOf(path), format, text); !read)
        throw InputError{read.error};
    return text;
}

// Encodes and replaces the file in one step, throwing on failure. Commands call it before they
// report success on out, so a failed write leaves no "wrote" line or JSON behind. A notice comes
// with a write that succeeded, so it goes to err and leaves the exit code alone.
void writePreset(const std::string& path, const PresetContent& content, std::ostream& err)
{
    const PresetResult written = PresetFile::replace(pathOf(path), PresetCodec::encode(content));
    if (!written)
        throw InputError{written.error};
    if (!written.notice.empty())
        err << "korvell-preset: " << written.notice << "\n";
}

// Two outputs share a number, the even index being the left one: 0 is "1L", 5 is "3R" and 15 is
// "8R". parseOutput is the inverse, so both must change together.
std::string outputLabel(int output)
{
    return std::to_string(output / 2 + 1) + (output % 2 == 0 ? "L" : "R");
}

// For commands with positional arguments alone. args[0] is the command itself, hence the extra
// one: "show FILE" has a count of 1 and an args size of 2. Too many arguments are refused as well
// as too few.
void requireArguments(const std::vector<std::string>& args, std::size_t count, const char* form)
{
    if (args.size() != count + 1)
        throw UsageError{std::string("usage: korvell-preset ") + form};
}

// Lists the names that are set, each with its own position, so skipped empty names do not shift
// the numbers: if only the third input is named, its entry starts with 3. Outputs get labels such
// as 2L instead.
std::string namesLine(const std::array<std::string, kOutputCount>& names, bool outputs)
{
    std::string line;
    for (int i = 0; i < kOutputCount; ++i) {
        if (names[i].empty())
            continue;
        if (!line.empty())
            line += ", ";
        line += (outputs ? outputLabel(i) : std::to_string(i + 1)) + " \"" + names[i] + "\"";
    }
    return line.empty() ? "(none)" : line;
}

// Condenses a mode to one line. Volumes are stored in hundredths of a dB and delays in steps of
// 0.02 ms, so a volume of -600 prints as -6.00 dB and a delay of 50 as 1.00 ms.
std::string modeSummary(const ModeModel& mode)
{
    const auto [quietest, loudest] = std::minmax_element(mode.volumes.begin(), mode.volumes.end());
    const auto longest = std::max_element(mode.delays.begin(), mode.delays.end());
    int activeBands = 0;
    int inverted = 0;
    int highPasses = 0;
    int lowPasses = 0;
    for (int o = 0; o < kOutputCount; ++o) {
        // Counts bands over all outputs together, whereas the three counters below go up by at
        // most one per output.
        for (const EqualizerModel& band : mode.equalizers[o])
            activeBands += band.valid ? 1 : 0;
        inverted += mode.phases[o] ? 1 : 0;
        // A slope of 0 means the filter is off, whatever the other crossover fields hold.
        highPasses += mode.crossOvers[o].highSlope != 0 ? 1 : 0;
        lowPasses += mode.crossOvers[o].lowSlope != 0 ? 1 : 0;
    }
    // One-based numbers of the gates that are on, for example "1,3"; it stays empty when there are
    // none and is then printed as "none".
    std::string gates;
    for (int n = 0; n < kNoiseCount; ++n)
        if (mode.noises[n].isOn)
            gates += (gates.empty() ? "" : ",") + std::to_string(n + 1);
    // Dividing by 100.0 rather than 100 keeps the fraction: -650 has to become -6.50, not -6.
    return "master " + std::to_string(mode.masterVolume) + " dB, volumes " + fixed(*quietest / 100.0, 2) + ".." +
           fixed(*loudest / 100.0, 2) + " dB, longest delay " + fixed(*longest * 0.02, 2) + " ms, " +
           std::to_string(activeBands) + " active EQ bands, high-pass on " + std::to_string(highPasses) +
           " and low-pass on " + std::to_string(lowPasses) + " outputs, " + std::to_string(inverted) +
           " outputs inverted, noise gates on: " + (gates.empty() ? "none" : gates);
}

// The whole preset is decoded before the first line is printed, so a bad file yields an error and
// no partial listing.
int show(const std::vector<std::string>& args, std::ostream& out)
{
    requireArguments(args, 1, "show FILE");
    const PresetContent content = readPreset(args[1]);
    std::string saved;
    // Bit m stands for MODE m + 1: a savedModes of 5 (binary 101) prints "MODE 1, MODE 3".
    for (int m = 0; m < kModeCount; ++m)
        if (content.savedModes & (1 << m))
            saved += (saved.empty() ? "MODE " : ", MODE ") + std::to_string(m + 1);
    out << "version: " << content.version << "\n"
        << "saved modes: " << (saved.empty() ? "none" : saved) << "\n"
        << "source: " << content.source << "\n"
        << "bluetooth slave: " << (content.bluetoothSlave ? "on" : "off") << "\n"
        << "input names: " << namesLine(content.inputNames, false) << "\n"
        << "output names: " << namesLine(content.outputNames, true) << "\n";
    // Modes whose saved bit is clear are summarised too, with whatever values the decoder gave
    // them.
    for (int m = 0; m < kModeCount; ++m)
        out << "MODE " << m + 1 << ": " << modeSummary(content.modes[m]) << "\n";
    return kToolSuccess;
}

// Reading and conversion finish before anything reaches out, so a redirected export does not
// receive half a preset when the input is bad.
int exportJson(const std::vector<std::string>& args, std::ostream& out)
{
    requireArguments(args, 1, "export FILE");
    out << presetToJson(readPreset(args[1]));
    return kToolSuccess;
}

// The output file is left alone until the JSON has passed every check in presetFromJson. The
// version written is the one the JSON gives, so an exported version-5 preset comes back as version
// 5.
int importJson(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    requireArguments(args, 2, "import JSON OUT.tuner");
    const std::string json = readText(args[1], kJsonFormat);
    PresetContent content;
    std::string error;
    // The error names the field but not the file, so the path is added, as in "p.json:
    // modes[2].volumes[5]: ...".
    if (!presetFromJson(json, content, error))
        throw InputError{args[1] + ": " + error};
    writePreset(args[2], content, err);
    out << "wrote " << args[2] << " (version " << content.version << ")\n";
    return kToolSuccess;
}

// Changes nothing but the version number; readPreset has already supplied the fields the old
// version lacks, and encoding as version 6 writes them out. A version-6 input is accepted and
// rewritten.
int upgrade(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    requireArguments(args, 2, "upgrade IN.tuner OUT.tuner");
    PresetContent content = readPreset(args[1]);
    // Kept before the overwrite because the final message depends on the version that was read.
    const int from = content.version;
    content.version = 6;
    writePreset(args[2], content, err);
    out << "wrote " << args[2] << " (version 6; "
        << (from == 5 ? "the mixing slots, which version 5 does not hold, take their defaults"
                      : "the input was already version 6")
        << ")\n";
    return kToolSuccess;
}

// Whole number within min..max, both ends included; anything else is a usage error that names the
// option.
int parseNumber(const std::string& value, int min, int max, const char* option)
{
    int number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so the end test is what refuses "3x".
    // Empty text and values too large for an int are reported through ec; a leading space or plus
    // sign is refused too.
    if (ec != std::errc() || end != value.data() + value.size() || number < min || number > max)
        throw UsageError{std::string(option) + " takes " + std::to_string(min) + ".." + std::to_string(max) +
                         ", not \"" + value + "\""};
    return number;
}

// Output 1..16 or its label 1L..8R; returns the index 0..15.
int parseOutput(const std::string& value)
{
    // "3R" gives (3 - 1) * 2 + 1 = 5, the same index as the number "6". A number such as "12" has
    // no letter in second place and goes on to parseNumber, as does "9L", which is refused there.
    if (value.size() == 2 && (value[1] == 'L' || value[1] == 'R' || value[1] == 'l' || value[1] == 'r') &&
        value[0] >= '1' && value[0] <= '8')
        return (value[0] - '1') * 2 + ((value[1] == 'R' || value[1] == 'r') ? 1 : 0);
    return parseNumber(value, 1, kOutputCount, "--output") - 1;
}

// Puts back every store value, the selected output and the response cache the curve command touches.
class StoreGuard {
  public:
    // Takes full copies, so it must be constructed before the first change to the store.
    StoreGuard()
        : _modes(DataCenter::modes), _activeMode(DataCenter::activeMode), _activeIndex(DataCenter::activeIndex),
          _output(Selection::instance().output())
    {
    }
    // Runs on a normal return and also when an exception leaves the command. The cache is rebuilt
    // last because it is computed from the store: done earlier, it would still describe the
    // preset's values.
    ~StoreGuard()
    {
        DataCenter::modes = _modes;
        // Assigned directly rather than through selectMode, so the active mode gets back its own
        // saved values even if they differed from its entry in modes.
        DataCenter::activeMode = _activeMode;
        DataCenter::activeIndex = _activeIndex;
        Selection::selectOutput(_output);
        ResponseCache::initFilters();
    }
    // A copy would restore the same state a second time when it is destroyed, possibly over later
    // changes.
    StoreGuard(const StoreGuard&) = delete;
    StoreGuard& operator=(const StoreGuard&) = delete;

  private:
    // Values rather than references, since the originals are overwritten while the guard lives.
    std::array<ModeModel, kModeCount> _modes;
    ModeModel _activeMode;
    int _activeIndex;
    int _output;
};

// Options and the file may come in any order. A repeated option is allowed and the last value
// counts, unlike in parseCommandLine, which refuses repeats.
int curve(const std::vector<std::string>& args, std::ostream& out)
{
    const char* form = "curve FILE --mode M --output O";
    std::string file;
    // -1 marks an option that was not given, as 0 is a valid index for both.
    int mode = -1;
    int output = -1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // An option at the very end, without its value, fails this test and also the next one
        // because of its dashes, and so ends in the usage error.
        if ((args[i] == "--mode" || args[i] == "--output") && i + 1 < args.size()) {
            if (args[i] == "--mode")
                mode = parseNumber(args[i + 1], 1, kModeCount, "--mode") - 1;
            else
                output = parseOutput(args[i + 1]);
            ++i;
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            throw UsageError{std::string("usage: korvell-preset ") + form};
        }
    }
    if (file.empty() || mode < 0 || output < 0)
        throw UsageError{std::string("usage: korvell-preset ") + form};

    const PresetContent content = readPreset(file);
    // Created after the file has been read, so a bad file leaves the store untouched, and before
    // the first assignment below.
    StoreGuard guard;
    // The same cache code the console draws with, fed from the store.
    DataCenter::modes = content.modes;
    // The mode and the output are selected after the modes are in place and before initFilters, so
    // the response is computed for the preset's values and the requested output.
    DataCenter::selectMode(mode);
    Selection::selectOutput(output);
    ResponseCache::initFilters();
    std::string csv = "frequency_hz,gain_db\n";
    for (const FreqGain& point : ResponseCache::freqGainPairs())
        csv += text(point.frequency) + "," + text(point.gain) + "\n";
    out << csv;
    return kToolSuccess;
}

// The options of a command: "--name value..." pairs (flags without a value)
// and the positional arguments in order.
struct CommandLine {
    // Holds whatever does not start with two dashes and is not an option's value; the commands
    // check the count themselves.
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::vector<std::string>>> options;

    // Null means the option was not given. A flag such as --accept-partial yields a pointer to an
    // empty vector, so test the pointer and call front() only on options declared with a value.
    const std::vector<std::string>* option(const std::string& name) const
    {
        for (const auto& [key, values] : options)
            if (key == name)
                return &values;
        return nullptr;
    }
};

// valueCounts gives, per known option, how many values follow it.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::size_t first,
                             const std::vector<std::pair<std::string, int>>& valueCounts, const char* form)
{
    // first skips the words already handled: 1 for "fit", 2 for "filters export". On return each
    // option is known, occurs once and has its full number of values, which is why callers can use
    // front() and index without checks.
    CommandLine line;
    for (std::size_t i = first; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) != 0) {
            line.positional.push_back(args[i]);
            continue;
        }
        const auto known = std::find_if(valueCounts.begin(), valueCounts.end(),
                                        [&](const auto& entry) { return entry.first == args[i]; });
        // Refuses unknown options, repeats and missing values. With --range at index 8, its values
        // are at 9 and 10, so args needs at least 11 entries; with 10, 8 + 2 >= 10 holds and the
        // line is refused.
        if (known == valueCounts.end() || line.option(args[i]) ||
            (known->second > 0 && i + static_cast<std::size_t>(known->second) >= args.size()))
            throw UsageError{std::string("usage: korvell-preset ") + form};
        // Values are taken as they come, even if they start with dashes; the parser of the
        // particular option judges them later.
        std::vector<std::string> values(args.begin() + static_cast<std::ptrdiff_t>(i + 1),
                                        args.begin() + static_cast<std::ptrdiff_t>(i + 1 + known->second));
        line.options.emplace_back(args[i], std::move(values));
        // Moves to the last value, and the loop's own increment then steps past it. A flag adds 0.
        i += static_cast<std::size_t>(known->second);
    }
    return line;
}

// Counterpart of parseNumber for real numbers, with the same demand that the whole text is used.
double parseReal(const std::string& value, double min, double max, const char* option)
{
    double number = 0.0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Written as a negated "inside" test because from_chars accepts "nan": every comparison with
    // NaN is false, so it is refused here, while "number < min || number > max" would let it
    // through.
    if (ec != std::errc() || end != value.data() + value.size() || !(number >= min && number <= max))
        throw UsageError{std::string(option) + " takes " + text(min) + ".." + text(max) + ", not \"" + value + "\""};
    return number;
}

// Zero-based index; without the option it is MODE 1.
int modeOption(const CommandLine& line)
{
    const auto* mode = line.option("--mode");
    return mode ? parseNumber(mode->front(), 1, kModeCount, "--mode") - 1 : 0;
}

// Unlike the mode, the output has no default, so leaving it out is a usage error.
int outputOption(const CommandLine& line, const char* form)
{
    const auto* output = line.option("--output");
    if (!output)
        throw UsageError{std::string("usage: korvell-preset ") + form};
    return parseOutput(output->front());
}


// Export prints the active bands of one output; import replaces that output's bands in a preset
// held in memory and writes the result to a separate path argument.
int filters(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const char* exportForm = "filters export FILE --output O [--mode M]";
    const char* importForm = "filters import LIST IN.tuner OUT.tuner --output O [--mode M] [--accept-partial]";
    // Empty when no action follows the command, which then ends in the usage error showing both
    // forms.
    const std::string action = args.size() > 1 ? args[1] : std::string();
    if (action == "export") {
        const CommandLine line = parseCommandLine(args, 2, {{"--output", 1}, {"--mode", 1}}, exportForm);
        if (line.positional.size() != 1)
            throw UsageError{std::string("usage: korvell-preset ") + exportForm};
        const int output = outputOption(line, exportForm);
        const PresetContent content = readPreset(line.positional[0]);
        const auto& bands = content.modes[static_cast<std::size_t>(modeOption(line))].equalizers[static_cast<std::size_t>(output)];
        out << FilterList::write(OutputResponse::activeBands(bands));
        return kToolSuccess;
    }
    if (action != "import")
        throw UsageError{std::string("usage: korvell-preset ") + exportForm + "\n   or: korvell-preset " + importForm};
    const CommandLine line =
        parseCommandLine(args, 2, {{"--output", 1}, {"--mode", 1}, {"--accept-partial", 0}}, importForm);
    if (line.positional.size() != 3)
        throw UsageError{std::string("usage: korvell-preset ") + importForm};
    const int output = outputOption(line, importForm);
    const int mode = modeOption(line);
    const std::string& listPath = line.positional[0];
    const FilterListImport list = FilterList::parse(readText(listPath, FilterList::kFileFormat));
    if (!list)
        throw InputError{listPath + ": " + list.error};
    PresetContent content = readPreset(line.positional[1]);
    // A flood of broken lines is shown by its first few and counted.
    std::string listed;
    // Collected in one string and sent to err whether or not the import goes on, so that with
    // --accept-partial the user still sees what was dropped.
    for (std::size_t i = 0; i < list.issues.size() && i < kListedIssues; ++i)
        listed += "korvell-preset: " + listPath + ": line " + std::to_string(list.issues[i].line) + ": " +
                  list.issues[i].reason + "\n";
    // Uses the total count rather than the size of the list: with 25 bad lines, ten are shown and
    // this adds "and 15 more".
    if (list.issueCount > kListedIssues)
        listed += "korvell-preset: " + listPath + ": and " + std::to_string(list.issueCount - kListedIssues) +
                  " more lines that cannot become bands\n";
    err << listed;
    // Stops before the preset is changed or written. A single bad line is enough unless the flag
    // is given.
    if (list.issueCount > 0 && !line.option("--accept-partial"))
        throw InputError{listPath + ": " + std::to_string(list.issueCount) +
                         " lines cannot become bands; nothing written (--accept-partial applies the " +
                         std::to_string(list.bands.size()) + " that can)"};
    // Changes only the PresetContent in memory; if the bands are refused, the throw comes before
    // writePreset and no file is touched.
    if (!OutputFit::store(content.modes[static_cast<std::size_t>(mode)].equalizers[static_cast<std::size_t>(output)],
                          list.bands))
        throw InputError{listPath + ": the bands do not fit the DSP"};
    writePreset(line.positional[2], content, err);
    out << "wrote " << line.positional[2] << " (" << list.bands.size() << " bands on output " << outputLabel(output)
        << " of MODE " << mode + 1 << ")\n";
    return kToolSuccess;
}

// Brings the measurement and the target onto one frequency grid, lets AutoEq propose bands, stores
// them in the chosen mode and output, writes the preset and then prints the report. All options
// are checked before the first file is read, so a bad command line exits with 2 whatever state the
// files are in.
int fit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const char* form = "fit --output O --measurement FILE [--target FILE] [--range LO HI] [--bands K] "
                       "[--max-boost DB] [--max-level-drop DB] [--smoothing N] [--mode M] IN.tuner OUT.tuner";
    const CommandLine line = parseCommandLine(args, 1,
                                              {{"--output", 1},
                                               {"--measurement", 1},
                                               {"--target", 1},
                                               {"--range", 2},
                                               {"--bands", 1},
                                               {"--max-boost", 1},
                                               {"--max-level-drop", 1},
                                               {"--smoothing", 1},
                                               {"--mode", 1}},
                                              form);
    const auto* measurementPath = line.option("--measurement");
    if (line.positional.size() != 2 || !measurementPath)
        throw UsageError{std::string("usage: korvell-preset ") + form};
    const int output = outputOption(line, form);
    const int mode = modeOption(line);
    AutoEqOptions options;
    if (const auto* range = line.option("--range")) {
        // Each end is checked alone first, then their order; equal ends are refused too, as they
        // leave no range to fit.
        options.lowHz = parseReal((*range)[0], 20.0, 20000.0, "--range");
        options.highHz = parseReal((*range)[1], 20.0, 20000.0, "--range");
        if (options.lowHz >= options.highHz)
            throw UsageError{"--range takes LO below HI"};
    }
    if (const auto* bands = line.option("--bands"))
        options.bands = parseNumber(bands->front(), 1, AutoEqOptions::kMaxBands, "--bands");
    if (const auto* boost = line.option("--max-boost"))
        options.maxBoostDb = parseReal(boost->front(), 0.0, AutoEqOptions::kMaxBoostLimit, "--max-boost");
    if (const auto* drop = line.option("--max-level-drop"))
        options.maxLevelDropDb =
            parseReal(drop->front(), 0.0, AutoEqOptions::kMaxLevelDropLimit, "--max-level-drop");
    int smoothing = 6;
    if (const auto* fraction = line.option("--smoothing")) {
        // The range check alone would accept 8, so the value must also be among the offered
        // fractions.
        smoothing = parseNumber(fraction->front(), 0, 24, "--smoothing");
        const auto& offered = FractionalOctaveSmoother::kFractions;
        if (std::find(offered.begin(), offered.end(), smoothing) == offered.end())
            throw UsageError{"--smoothing takes 0, 3, 6, 12 or 24, not \"" + fraction->front() + "\""};
    }

    const std::string& measurementFile = measurementPath->front();
    const MeasurementParseResult measured =
        MeasurementParser::parse(readText(measurementFile, MeasurementParser::kFileFormat));
    if (!measured)
        throw InputError{measurementFile + ": " + measured.message()};
    // Stays flat without --target; otherwise parseCsv fills it in.
    TargetCurve target = TargetCurve::flat();
    const auto* targetPath = line.option("--target");
    if (targetPath)
        if (const MeasurementParseResult read =
                TargetCurve::parseCsv(readText(targetPath->front(), TargetCurve::kFileFormat), target);
            !read)
            throw InputError{targetPath->front() + ": " + read.message()};
    PresetContent content = readPreset(line.positional[0]);

    const std::vector<double>& grid = CurveGrid::frequencies();
    // A reference into content: the bands stored through it below are what writePreset encodes. A
    // copy would lose them.
    ModeModel& modeModel = content.modes[static_cast<std::size_t>(mode)];
    // Resampled first, then smoothed on the grid, so each measured level has a target level at the
    // same frequency.
    const SampledResponse sampled =
        FractionalOctaveSmoother::smooth(MeasurementResampler::resample(measured.measurement, grid), grid, smoothing);
    const std::vector<double> targetLevels = target.levels(grid);
    // The fit's faults would blame the measurement; a target that cannot be
    // evaluated is the target file's.
    if (targetPath && !std::all_of(targetLevels.begin(), targetLevels.end(), [](double level) {
            // Checked only for a target file, so that the message names that file and not the
            // measurement.
            return std::isfinite(level);
        }))
        throw InputError{targetPath->front() + ": the target's levels cannot be evaluated between its points"};
    const AutoEqResult result = AutoEq::fit(OutputFit::problem(modeModel, output, sampled, targetLevels, options));
    if (!result)
        throw InputError{measurementFile + ": " + result.error};
    // A refusal here ends the command before the output file is written.
    if (!OutputFit::store(modeModel.equalizers[static_cast<std::size_t>(output)], result.bands))
        throw InputError{"the fit proposed a band the DSP cannot hold"};
    // Comes before the report, so JSON on out means that the preset has been written.
    writePreset(line.positional[1], content, err);

    // The ordered variant keeps the keys in the order they are added; the plain json type would
    // sort them by name.
    nlohmann::ordered_json json;
    json["output"] = outputLabel(output);
    json["mode"] = mode + 1;
    // The range the fit reports back, not the one asked for in the options.
    json["range_hz"] = {result.lowHz, result.highHz};
    // Rounds to three decimals: 1.23456 becomes 1235 / 1000 = 1.235.
    json["rms_before_db"] = std::round(result.rmsBefore * 1000.0) / 1000.0;
    json["rms_after_db"] = std::round(result.rmsAfter * 1000.0) / 1000.0;
    // The level the fit put the target at (added to the target file's levels):
    // rms_after_db is measured against the target there.
    json["target_level_db"] = std::round(result.levelDb * 1000.0) / 1000.0;
    // Set to an array explicitly so that a fit without bands prints [] and not null.
    json["bands"] = nlohmann::ordered_json::array();
    for (const BandSetting& band : result.bands)
        json["bands"].push_back({{"frequency_hz", band.frequency}, {"gain_db", band.gain}, {"q", band.q}});
    out << json.dump(2) << "\n";
    return kToolSuccess;
}

} // namespace

namespace {

// The one place where faults become messages and exit codes. --help and --version are looked for
// anywhere in the arguments, before any command runs, and --help wins if both are given.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        out << kUsage;
        return kToolSuccess;
    }
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        out << "korvell-preset " << build_version::kNumber << "\n";
        return kToolSuccess;
    }
    // Must come before args[0] is used below.
    if (args.empty()) {
        err << kUsage;
        return kToolUsageError;
    }
    try {
        const std::string& command = args[0];
        if (command == "show")
            return show(args, out);
        if (command == "export")
            return exportJson(args, out);
        if (command == "import")
            return importJson(args, out, err);
        if (command == "curve")
            return curve(args, out);
        if (command == "upgrade")
            return upgrade(args, out, err);
        if (command == "filters")
            return filters(args, out, err);
        if (command == "fit")
            return fit(args, out, err);
        // Thrown inside the try block, so the handler just below reports it like any other usage
        // error.
        throw UsageError{"unknown command \"" + command + "\" (see --help)"};
    } catch (const UsageError& error) {
        err << "korvell-preset: " << error.message << "\n";
        return kToolUsageError;
    } catch (const InputError& error) {
        err << "korvell-preset: " << error.message << "\n";
        return kToolBadInput;
    } catch (const std::exception& error) {
        // Exceptions from the libraries, such as a failed allocation or a JSON error, also end as
        // a message and exit code 1 instead of leaving the tool.
        err << "korvell-preset: " << error.what() << "\n";
        return kToolBadInput;
    }
}

} // namespace

// Streams are passed in, so the tool can run without touching the process's own output. A failure
// of out replaces the command's code, even a usage error, with kToolBadInput.
int runPresetTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    const int code = runCommand(args, out, err);
    // Output that never arrived (a full disk, a closed pipe) is a failure, not a success.
    // The reason is known only when the final flush is what failed.
    const bool failedBefore = !out;
    // Cleared so that a value left by some earlier call is not reported as the reason for the
    // flush.
    errno = 0;
    out.flush();
    if (!out) {
        // If the stream had already failed, errno says nothing about that earlier failure; 0 then
        // leaves the reason out of the message.
        const int reason = failedBefore ? 0 : errno;
        err << "korvell-preset: cannot write the output" << (reason != 0 ? std::string(": ") + std::strerror(reason) : "")
            << "\n";
        return kToolBadInput;
    }
    return code;
}

} // namespace korvell
