#include "core/rta/microphone_calibration.h"

#include "core/measurement/measurement_parser.h"
#include "core/rta/microphone_calibration_result.h"
#include "core/util/number_text.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace korvell {
namespace {

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The number after "sens factor" and an optional '=' or ':', as in
// "Sens Factor =-.7dB, SERNO: 1234"; its text goes to written.
NumberFromText readSensitivity(std::string_view line, std::string& written)
{
    const std::string low = lowered(line);
    const auto at = low.find("sens factor");
    if (at == std::string::npos)
        return {};
    std::size_t i = at + 11;
    while (i < low.size() && (low[i] == ' ' || low[i] == '\t' || low[i] == '=' || low[i] == ':'))
        ++i;
    std::size_t end = i;
    while (end < low.size() && (std::isdigit(static_cast<unsigned char>(low[end])) || low[end] == '.' ||
                                low[end] == '-' || low[end] == '+' || low[end] == 'e'))
        ++end;
    std::string number = low.substr(i, end - i);
    written = number;
    // "-.7" is written by some makers; from_chars wants a digit before the point.
    if (number.starts_with("-.") || number.starts_with("+."))
        number.insert(1, "0");
    else if (number.starts_with("."))
        number.insert(0, "0");
    return numberFromText(number);
}

std::string shown(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

MicrophoneCalibrationResult failure(int line, std::string reason)
{
    return {false, {}, std::move(reason), line};
}

} // namespace

MicrophoneCalibration::MicrophoneCalibration(Measurement response, double sensitivityDb)
    : response_(std::move(response)), sensitivityDb_(sensitivityDb)
{
}

MicrophoneCalibrationResult MicrophoneCalibration::parse(std::string_view text)
{
    // Text saved as "Unicode" by Windows programs.
    if (hasUtf16ByteOrderMark(text))
        return parse(utf16ToUtf8(text));
    if (text.size() > kFileFormat.maxSize)
        return failure(0, "the text is too large for a microphone calibration");
    // The sensitivity line is read here and blanked into a comment, so the
    // measurement reader sees only the data and still names the right lines.
    std::string rest;
    rest.reserve(text.size());
    double sensitivity = 0.0;
    bool seen = false;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        if (lowered(line).find("sens factor") != std::string::npos) {
            std::string written;
            const NumberFromText read = readSensitivity(line, written);
            if (read.status == NumberFromText::Status::OutOfRange)
                return failure(lineNumber, "the \"Sens Factor\" number \"" + written + "\" is out of range");
            if (!read.isNumber() || !std::isfinite(read.value))
                return failure(lineNumber, "the \"Sens Factor\" line holds no number in dB");
            const double value = read.value;
            if (seen)
                return failure(lineNumber, "a second \"Sens Factor\" line");
            if (std::fabs(value) > kMaxDeviationDb)
                return failure(lineNumber, "the \"Sens Factor\" is more than " + shown(kMaxDeviationDb) + " dB");
            sensitivity = value;
            seen = true;
            rest += "*";
        } else {
            rest += line;
        }
        if (end == text.size())
            break;
        rest += '\n';
        start = end + 1;
    }
    MeasurementParseResult read = MeasurementParser::parse(rest, kMinimumPoints);
    if (!read)
        return failure(read.line, read.error);
    const Measurement& points = read.measurement;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (std::fabs(points.levels[i]) > kMaxDeviationDb)
            return failure(0, "the level at " + shown(points.frequencies[i]) + " Hz is more than " +
                                  shown(kMaxDeviationDb) + " dB from flat");
    // The phase column, when there is one, plays no part in a magnitude display.
    read.measurement.phases.clear();
    return {true, MicrophoneCalibration(std::move(read.measurement), sensitivity), {}, 0};
}

MicrophoneCalibrationResult MicrophoneCalibration::parseFile(const std::filesystem::path& path)
{
    std::string text;
    if (const FileReadResult read = BoundedFileReader::read(path, kFileFormat, text); !read)
        return failure(0, read.error);
    return parse(text);
}

double MicrophoneCalibration::correctionAt(double frequency) const
{
    const auto& f = response_.frequencies;
    const auto& db = response_.levels;
    if (f.empty())
        return sensitivityDb_;
    if (!(frequency > f.front())) // NaN included
        return db.front() + sensitivityDb_;
    if (frequency >= f.back())
        return db.back() + sensitivityDb_;
    const auto upper = std::upper_bound(f.begin(), f.end(), frequency);
    const auto i = static_cast<std::size_t>(upper - f.begin());
    // Differences of logarithms, not logarithms of ratios: a ratio of far-apart
    // frequencies overflows, their logarithms never do.
    const double span = std::log(f[i]) - std::log(f[i - 1]);
    if (!(span > 0.0)) // neighbours too close for their logarithms to differ
        return db[i - 1] + sensitivityDb_;
    const double t = (std::log(frequency) - std::log(f[i - 1])) / span;
    return db[i - 1] + t * (db[i] - db[i - 1]) + sensitivityDb_;
}

} // namespace korvell
