/*
 * Reads a text table of frequency, level and optional phase in one pass and stops at the first
 * fault with a failure result. The first line that is neither blank nor a comment fixes the
 * separator for the whole text; a header or the first data line fixes the columns. Each data line
 * is then split, turned into numbers, checked and only after that appended, so the lists stay in
 * step and the frequencies strictly rise. parseFile loads the text and hands it to parse.
 */
#include "core/measurement/measurement_parser.h"

#include "core/util/bounded_file_reader.h"
#include "core/util/number_text.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace korvell {

namespace {

constexpr double kMaxLevelDb = 500.0;

enum class Separator { Whitespace, Comma, Semicolon };

std::string_view trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool isComment(std::string_view line)
{
    // front() needs a character, so the caller must rule out an empty line first.
    return line.front() == '*' || line.front() == '#' || line.front() == ';';
}

std::vector<std::string> split(std::string_view line, Separator separator)
{
    std::vector<std::string> fields;
    // A run of blanks counts as one separator, so this branch yields no empty fields.
    if (separator == Separator::Whitespace) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            if (i > start)
                fields.emplace_back(line.substr(start, i - start));
        }
        return fields;
    }
    // Each mark ends a field, so an empty one keeps its place: "100,,5" gives three fields and the
    // 5 stays at index 2.
    const char mark = separator == Separator::Comma ? ',' : ';';
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(mark, start);
        std::string field(trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        // In a semicolon-separated file a comma can only be a decimal comma.
        if (separator == Separator::Semicolon)
            std::replace(field.begin(), field.end(), ',', '.');
        fields.push_back(std::move(field));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // A separator at the end of a line leaves an empty last field; it is no column.
    if (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    return fields;
}

// The column name without units or decoration, lower case: "Freq(Hz)" -> "freq".
std::string columnName(std::string_view field)
{
    std::string name;
    for (char c : field) {
        if (c == '(' || c == '[')
            break;
        if (std::isalpha(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// Zero-based field positions; without a value in phase, no phase is read. fromHeader selects the
// length rule in parse: the columns the header named, or a steady choice of with or without a
// third field.
struct Columns {
    std::size_t frequency = 0;
    std::size_t level = 1;
    std::optional<std::size_t> phase;
    bool fromHeader = false;
};

// Finds the columns by name, and the first match wins: with "freq,raw,spl" the level comes from
// raw and spl is ignored. Frequency and level must both be found; phase may be absent.
std::optional<Columns> headerColumns(const std::vector<std::string>& fields)
{
    static const std::vector<std::string> frequencyNames{"frequency", "freq", "hz", "f"};
    static const std::vector<std::string> levelNames{"raw", "spl", "db", "magnitude", "level", "gain", "mag"};
    std::optional<std::size_t> frequency;
    std::optional<std::size_t> level;
    std::optional<std::size_t> phase;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name = columnName(fields[i]);
        const auto is = [&](const std::vector<std::string>& names) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (!frequency && is(frequencyNames))
            frequency = i;
        else if (!level && is(levelNames))
            level = i;
        else if (!phase && name == "phase")
            phase = i;
    }
    if (!frequency || !level)
        return std::nullopt;
    return Columns{*frequency, *level, phase, true};
}

// to_chars gives the shortest text that reads back as the same value, so 20.5 appears in a message
// as 20.5 and not as 20.500000.
std::string shown(double value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

} // namespace

MeasurementParseResult MeasurementParser::parse(std::string_view text, int minimumPoints)
{
    // Covers text passed in directly as well as text from a file, and runs again on the converted
    // text in the call below.
    if (text.size() > kFileFormat.maxSize)
        return MeasurementParseResult::failure(0, "the file is too large for a measurement");
    // Text saved as "Unicode" by Windows programs.
    if (hasUtf16ByteOrderMark(text))
        return parse(utf16ToUtf8(text), minimumPoints);
    // A byte-order mark some spreadsheet programs put first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    Measurement measurement;
    std::optional<Separator> separator;
    std::optional<Columns> columns;
    int phaseLine = 0;   // first data line, which decides whether phases are present
    int lineNumber = 0;
    std::size_t position = 0;
    // When no newline is left, position moves past the end and the loop stops after that line.
    // Text that ends in a newline yields one more, empty line, which is skipped.
    while (position <= text.size()) {
        const std::size_t end = text.find('\n', position);
        const std::string_view raw =
            text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? text.size() + 1 : end + 1;
        // Counted before blank lines and comments are skipped, so that an error gives the line's
        // place in the whole text.
        ++lineNumber;
        const std::string_view line = trim(raw);
        if (line.empty() || isComment(line))
            continue;

        // The semicolon is looked for first: "20,5;80,1" holds both marks, and its commas are
        // decimal commas. Comments were skipped above, so punctuation in them has no influence.
        if (!separator) {
            if (line.find(';') != std::string_view::npos)
                separator = Separator::Semicolon;
            else if (line.find(',') != std::string_view::npos)
                separator = Separator::Comma;
            else
                separator = Separator::Whitespace;
        }
        const std::vector<std::string> fields = split(line, *separator);

        // NaN and infinities are numbers here, refused below with a clear reason.
        std::vector<NumberFromText> values;
        // Only NotANumber counts as text. An out-of-range number on the first line is therefore
        // reported as such below instead of being taken for a column name.
        bool anyText = false;
        for (const std::string& field : fields) {
            values.push_back(numberFromText(field));
            anyText = anyText || values.back().status == NumberFromText::Status::NotANumber;
        }

        // Once the columns are set, later text cannot be a header; it fails below if it stands in
        // a column that is read.
        if (anyText && measurement.size() == 0 && !columns) {
            // The first line that is not all numbers names the columns.
            columns = headerColumns(fields);
            if (!columns)
                return MeasurementParseResult::failure(
                    lineNumber, "the column names are not understood: expected frequency and SPL (or raw) columns");
            continue;
        }
        // Without a header, position decides: frequency, level and, if this first data line has a
        // third field, phase. Fields after the third are not read.
        if (!columns)
            columns = Columns{0, 1, fields.size() >= 3 ? std::optional<std::size_t>(2) : std::nullopt, false};

        // The highest index read, plus one: the header "spl,phase,freq" puts frequency at index 2,
        // so each line needs 3 fields.
        const std::size_t needed = std::max({columns->frequency, columns->level, columns->phase.value_or(0)}) + 1;
        const bool wantPhase = columns->phase.has_value();
        if (!columns->fromHeader && measurement.size() > 0) {
            // Phase is all or nothing: every point has one or none has.
            const bool thisHasPhase = fields.size() >= 3;
            if (thisHasPhase != measurement.hasPhase())
                return MeasurementParseResult::failure(
                    lineNumber, thisHasPhase ? "a phase column appears that line " + std::to_string(phaseLine) +
                                                   " does not have"
                                             : "the phase column is missing (line " + std::to_string(phaseLine) +
                                                   " has one)");
        }
        // This keeps the indexing of values below in range. Two fields are enough without a
        // header, because phase is read only if the first data line had a third field, and the
        // test above holds later lines to that.
        if (fields.size() < (columns->fromHeader ? needed : std::size_t{2}))
            return MeasurementParseResult::failure(
                lineNumber, "expected " + std::to_string(columns->fromHeader ? needed : 2) + " columns, found " +
                                std::to_string(fields.size()));
        // Only these columns are judged, so under a header, text in some other column is ignored.
        std::vector<std::size_t> read{columns->frequency, columns->level};
        if (wantPhase)
            read.push_back(*columns->phase);
        for (const std::size_t column : read) {
            if (values[column].status == NumberFromText::Status::NotANumber)
                return MeasurementParseResult::failure(lineNumber, "not a number: \"" + fields[column] + "\"");
            if (values[column].status == NumberFromText::Status::OutOfRange)
                return MeasurementParseResult::failure(lineNumber,
                                                       "the number \"" + fields[column] + "\" is out of range");
        }

        const double frequency = values[columns->frequency].value;
        const double level = values[columns->level].value;
        std::optional<double> phase;
        if (wantPhase)
            phase = values[*columns->phase].value;
        // NaN is tested before the infinities because isfinite rejects it too and would give the
        // wrong reason. It must also go before the range and order tests, since its comparisons
        // are false and it would pass them.
        if (std::isnan(frequency) || std::isnan(level) || (phase && std::isnan(*phase)))
            return MeasurementParseResult::failure(lineNumber, "NaN (not a number) in the data");
        if (!std::isfinite(frequency) || !std::isfinite(level) || (phase && !std::isfinite(*phase)))
            return MeasurementParseResult::failure(lineNumber, "an infinite value in the data");
        if (frequency <= 0.0)
            return MeasurementParseResult::failure(lineNumber,
                                                   "the frequency must be above 0 Hz, not " + shown(frequency));
        // No microphone reads beyond this; a level near the largest double
        // overflows the fit's sums of squares into NaN.
        if (std::abs(level) > kMaxLevelDb)
            return MeasurementParseResult::failure(lineNumber, "the level " + shown(level) + " dB lies beyond ±" +
                                                                   shown(kMaxLevelDb) + " dB");
        // Equal frequencies are refused as well, so each step between neighbours is above zero.
        if (measurement.size() > 0 && frequency <= measurement.frequencies.back())
            return MeasurementParseResult::failure(lineNumber, "frequencies must rise: " + shown(frequency) +
                                                                   " Hz follows " +
                                                                   shown(measurement.frequencies.back()) + " Hz");
        // Set by the first accepted point, for the phase messages about later lines.
        if (measurement.size() == 0)
            phaseLine = lineNumber;
        measurement.frequencies.push_back(frequency);
        measurement.levels.push_back(level);
        if (phase)
            measurement.phases.push_back(*phase);
    }

    // Applies even if minimumPoints is 0: text with only comments or a header is a failure.
    if (measurement.size() == 0)
        return MeasurementParseResult::failure(0, "no numbers found");
    if (static_cast<int>(measurement.size()) < minimumPoints)
        return MeasurementParseResult::failure(0, "only " + std::to_string(measurement.size()) +
                                                      " points; at least " + std::to_string(minimumPoints) +
                                                      " are needed");
    return MeasurementParseResult::success(std::move(measurement));
}

MeasurementParseResult MeasurementParser::parseFile(const std::filesystem::path& path, int minimumPoints)
{
    std::string text;
    if (const FileReadResult read = BoundedFileReader::read(path, kFileFormat, text); !read)
        return MeasurementParseResult::failure(0, read.error);
    return parse(text, minimumPoints);
}

} // namespace korvell
