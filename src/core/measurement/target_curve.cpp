/*
 * Holds the level curve an output is tuned towards and evaluates it at any frequency. The
 * factories fix the kind and its parameters, parseCsv() and parseFile() produce a user curve, and
 * level() is the one place where a curve becomes dB; levels() and toCsv() both go through it.
 * levelOffset() works on levels already sampled, to place a target at the height of a measurement.
 */
#include "core/measurement/target_curve.h"

#include "core/measurement/measurement_parser.h"

#include <charconv>
#include <cmath>

namespace korvell {

namespace {

std::string number(double value)
{
    // std::to_chars writes the shortest text that reads back as the same double, with a point
    // whatever the locale; 32 characters are enough for that form.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

} // namespace

TargetCurve TargetCurve::flat()
{
    return {};
}

TargetCurve TargetCurve::house(double bassRiseDb, double bassCornerHz, double trebleTiltDb)
{
    TargetCurve target;
    target._kind = Kind::House;
    target._bassRise = bassRiseDb;
    // level() divides by the corner, so zero, a negative value or NaN is replaced by the default.
    target._bassCorner = bassCornerHz > 0.0 ? bassCornerHz : kDefaultBassCornerHz;
    target._trebleTilt = trebleTiltDb;
    return target;
}

TargetCurve TargetCurve::user(std::vector<double> frequencies, std::vector<double> levels)
{
    TargetCurve target;
    target._kind = Kind::User;
    target._frequencies = std::move(frequencies);
    target._levels = std::move(levels);
    return target;
}

MeasurementParseResult TargetCurve::parseCsv(std::string_view text, TargetCurve& target)
{
    MeasurementParseResult parsed = MeasurementParser::parse(text, kMinimumUserPoints);
    // target is assigned only after a successful parse; on failure the caller keeps the curve it
    // had.
    if (parsed)
        target = user(parsed.measurement.frequencies, parsed.measurement.levels);
    return parsed;
}

MeasurementParseResult TargetCurve::parseFile(const std::filesystem::path& path, TargetCurve& target)
{
    std::string text;
    if (const FileReadResult read = BoundedFileReader::read(path, kFileFormat, text); !read)
        return MeasurementParseResult::failure(0, read.error);
    return parseCsv(text, target);
}

std::string TargetCurve::toCsv(const std::vector<double>& grid) const
{
    std::string csv = "frequency,db\n";
    // A user curve is written at its own points and ignores the grid, so no point is lost to
    // resampling.
    const std::vector<double>& frequencies = _kind == Kind::User ? _frequencies : grid;
    for (double f : frequencies)
        csv += number(f) + "," + number(level(f)) + "\n";
    return csv;
}

double TargetCurve::level(double frequency) const
{
    switch (_kind) {
    case Kind::Flat:
        return 0.0;
    case Kind::House: {
        // A gentle shelf: the full rise far below the corner, half at it.
        const double ratio = frequency / _bassCorner;
        // With a rise of 6 dB and a corner of 80 Hz: 4.8 dB at 40 Hz, 3 dB at 80 Hz and 1.2 dB at
        // 160 Hz.
        const double bass = _bassRise / (1.0 + ratio * ratio);
        // log(20) is the distance from 1 kHz to 20 kHz, so the full tilt is reached at 20 kHz and
        // keeps growing beyond it.
        const double treble = frequency > 1000.0 ? _trebleTilt * std::log(frequency / 1000.0) / std::log(20.0) : 0.0;
        return bass + treble;
    }
    case Kind::User:
        break;
    }
    // A user curve without points acts as flat.
    if (_frequencies.empty())
        return 0.0;
    if (frequency <= _frequencies.front())
        return _levels.front();
    if (frequency >= _frequencies.back())
        return _levels.back();
    // The two end checks leave a frequency strictly between the first and last points, so the
    // search stops at the last point at the latest and k - 1 is valid.
    std::size_t k = 1;
    while (_frequencies[k] < frequency)
        ++k;
    // Differences of logarithms, not logarithms of ratios: the ratio of
    // far-apart frequencies (5e-324 Hz and 1e308 Hz) overflows, their
    // logarithms never do.
    const double span = std::log(_frequencies[k]) - std::log(_frequencies[k - 1]);
    if (!(span > 0.0)) // neighbours too close for their logarithms to differ
        return _levels[k - 1];
    // Between 100 Hz at 0 dB and 10000 Hz at 6 dB, 1000 Hz gives t = 0.5 and so 3 dB.
    const double t = (std::log(frequency) - std::log(_frequencies[k - 1])) / span;
    return _levels[k - 1] + t * (_levels[k] - _levels[k - 1]);
}

std::vector<double> TargetCurve::levels(const std::vector<double>& grid) const
{
    std::vector<double> result;
    result.reserve(grid.size());
    for (double f : grid)
        result.push_back(level(f));
    return result;
}

std::optional<double> TargetCurve::levelOffset(const std::vector<double>& target, const SampledResponse& measured,
                                               const std::vector<double>& grid, double lowHz, double highHz)
{
    double sum = 0.0;
    int count = 0;
    // The shortest of the three lists bounds the loop.
    for (std::size_t i = 0; i < grid.size() && i < target.size() && i < measured.size(); ++i) {
        if (grid[i] < lowHz || grid[i] > highHz || !measured.measured(i))
            continue;
        sum += measured.levels[i] - target[i];
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    // The mean of the differences equals the difference of the means, as both cover the same
    // points: differences of 2 and 4 dB give an offset of 3 dB.
    return sum / count;
}

} // namespace korvell
