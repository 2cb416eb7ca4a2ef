/*
 * Turns a text list of equaliser filters into bands the DSP can hold, and writes bands back out in
 * the same form. Text from a file or directly from a caller goes through one line-by-line parser,
 * which splits each filter line into words, reads its key and value pairs, rounds the band to the
 * DSP's steps and then checks it. A line that cannot be used adds an issue with its line number
 * and parsing goes on, so one bad filter does not lose the others. The whole import fails only
 * when the text is unreadable, too large or holds no line that counts as filter content.
 */
#include "core/measurement/filter_list.h"

#include "core/measurement/dsp_band_limits.h"
#include "core/util/bounded_file_reader.h"
#include "core/util/number_text.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace korvell {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// non-ASCII text can be where char is signed.
std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Splits at runs of whitespace and never yields an empty word. The carriage return of a Windows
// line ending is whitespace too, so it never sticks to the last value.
std::vector<std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i > start)
            result.emplace_back(line.substr(start, i - start));
    }
    return result;
}

// A value of the list; a decimal comma is read as a point, as some locales write it.
NumberFromText number(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    return numberFromText(text);
}

// The text after "Filter", "Filter 3" or "Filter3" up to the colon; nothing
// when the line is not a filter line.
std::optional<std::string_view> filterBody(std::string_view line)
{
    if (line.size() < 6 || lower(line.substr(0, 6)) != "filter")
        return std::nullopt;
    // The six letters already matched hold no colon, so colon is at least 6 and the subtraction
    // below cannot wrap.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // Only digits and spaces may stand before the colon: "Filter 12:" passes, while "Filters:" or
    // "Filter type:" is ordinary text.
    for (char c : line.substr(6, colon - 6))
        if (!std::isdigit(static_cast<unsigned char>(c)) && !std::isspace(static_cast<unsigned char>(c)))
            return std::nullopt;
    return line.substr(colon + 1);
}

// The shelves' names as equalisers write them; empty for any other type.
std::string_view shelfName(const std::string& type)
{
    const std::string key = lower(type);
    if (key == "ls" || key == "lsc" || key == "lsq")
        return "a low shelf";
    if (key == "hs" || key == "hsc" || key == "hsq")
        return "a high shelf";
    return {};
}

} // namespace

// UTF-16 text is converted first and parsed again from the top, so the size limit also applies to
// the converted text. Lines that are neither a preamp nor a filter are skipped without an issue.
FilterListImport FilterList::parse(std::string_view text)
{
    // Text saved as "Unicode" by Windows programs.
    if (hasUtf16ByteOrderMark(text))
        return parse(utf16ToUtf8(text));
    if (text.size() > kFileFormat.maxSize) {
        FilterListImport tooLarge;
        tooLarge.error = "the text is too large for a filter list";
        return tooLarge;
    }
    FilterListImport result;
    int filterLines = 0;
    int lineNumber = 0;
    std::size_t position = 0;
    // The bound includes text.size() so that a last line without a newline is still read; setting
    // position to size + 1 is what ends the loop.
    while (position <= text.size()) {
        const std::size_t end = text.find('\n', position);
        std::string_view line =
            text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        position = end == std::string_view::npos ? text.size() + 1 : end + 1;
        ++lineNumber;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
            line.remove_prefix(1);
        const auto issue = [&](std::string reason) {
            // A flood of broken lines is counted, not kept.
            if (++result.issueCount <= kKeptIssues)
                result.issues.push_back({lineNumber, std::move(reason)});
        };
        // The first value beyond what a double holds, named in the issue.
        std::optional<std::string> outOfRange;
        const auto value = [&](const std::string& text) -> std::optional<double> {
            const NumberFromText read = number(text);
            if (read.status == NumberFromText::Status::OutOfRange && !outOfRange)
                outOfRange = text;
            if (!read.isNumber() || !std::isfinite(read.value))
                return std::nullopt;
            return read.value;
        };
        const auto outOfRangeReason = [&] { return "the number \"" + *outOfRange + "\" is out of range"; };

        if (line.size() >= 7 && lower(line.substr(0, 7)) == "preamp:") {
            const std::vector<std::string> parts = words(line.substr(7));
            const std::optional<double> gain = parts.empty() ? std::nullopt : value(parts[0]);
            if (!gain) {
                issue(outOfRange ? "the preamp number \"" + *outOfRange + "\" is out of range"
                                 : "the preamp value is not understood");
                continue;
            }
            // A readable preamp counts as filter content, so a list holding nothing else still
            // succeeds, with no bands. An unreadable one does not count.
            ++filterLines;
            result.preamp = *gain;
            issue("preamp " + fixedText(*gain, 1, true) + " dB is not applied; set the output volume to match");
            continue;
        }
        const std::optional<std::string_view> body = filterBody(line);
        if (!body)
            continue;
        ++filterLines;
        const std::vector<std::string> parts = words(*body);
        if (parts.empty()) {
            issue("the filter is not understood");
            continue;
        }
        const std::string state = lower(parts[0]);
        // A filter switched off is dropped without an issue, but it has been counted, so a list of
        // such filters is not an error.
        if (state == "off")
            continue;
        if (state != "on" || parts.size() < 2) {
            issue("the filter is not understood");
            continue;
        }
        const std::string type = parts[1];
        // Programs write every slot they do not use as "ON None".
        if (lower(type) == "none") {
            ++result.unusedSlots;
            continue;
        }
        if (lower(type) != "pk" && lower(type) != "peq") {
            if (const std::string_view shelf = shelfName(type); !shelf.empty())
                issue(std::string(shelf) + " (" + type + ") cannot become a band on this DSP; only peaking (PK) filters do");
            else
                issue("filter type " + type + " cannot be applied; only peaking (PK) filters become bands");
            continue;
        }
        std::optional<double> fc;
        std::optional<double> gain;
        std::optional<double> q;
        bool understood = true;
        // Each key takes the following word as its value, and ++i steps over it: in "Fc 100 Hz
        // Gain -3.5 dB Q 4.3" the units are then met as words of their own and ignored. A key at
        // the very end has no value and falls through to the last branch. When a key is repeated,
        // the last one counts.
        for (std::size_t i = 2; i < parts.size(); ++i) {
            const std::string key = lower(parts[i]);
            const bool hasNext = i + 1 < parts.size();
            if (key == "fc" && hasNext)
                fc = value(parts[++i]);
            else if (key == "gain" && hasNext)
                gain = value(parts[++i]);
            else if (key == "q" && hasNext)
                q = value(parts[++i]);
            else if (key == "bw" && i + 2 < parts.size() && lower(parts[i + 1]) == "oct") {
                // Bandwidth in octaves, as some equalisers write it: Q = √2^N / (2^N − 1).
                if (const std::optional<double> octaves = value(parts[i + 2]); octaves && *octaves > 0.0)
                    q = std::sqrt(std::pow(2.0, *octaves)) / (std::pow(2.0, *octaves) - 1.0);
                else
                    understood = false;
                i += 2;
            } else if (key != "hz" && key != "db")
                understood = false;
        }
        // Tested before the general check, because an out-of-range number also leaves its field
        // empty and would otherwise be reported as a missing value.
        if (outOfRange) {
            issue(outOfRangeReason() + "; the filter cannot be applied");
            continue;
        }
        if (!understood || !fc || !gain || !q) {
            issue("the peaking filter is not understood: it needs Fc, Gain and Q");
            continue;
        }
        // Rounding comes before the check, so a value just past a limit can still fit: a gain of
        // 10.1 dB becomes 10 dB and passes, 10.2 dB becomes 10.25 dB and is refused.
        const BandSetting band = DspBandLimits::round({*fc, *gain, *q});
        if (const std::string problem = DspBandLimits::problem(band); !problem.empty()) {
            issue(problem + "; the filter cannot be applied");
            continue;
        }
        // Only accepted bands count towards the limit; filters that are off, unused or refused
        // take no place.
        if (static_cast<int>(result.bands.size()) == kMaxBands) {
            issue("more than 36 filters: the DSP has 36 bands per output");
            continue;
        }
        result.bands.push_back(band);
    }
    // The only issue that can exist here is an unreadable preamp; it is cleared so that the error
    // stands alone.
    if (filterLines == 0) {
        result.error = "no \"Filter\" lines found";
        result.issues.clear();
        result.issueCount = 0;
        return result;
    }
    // Success does not promise any bands: every filter may have been refused, and then only the
    // issues tell why.
    result.ok = true;
    return result;
}

FilterListImport FilterList::parseFile(const std::filesystem::path& path)
{
    std::string text;
    if (const FileReadResult read = BoundedFileReader::read(path, kFileFormat, text); !read) {
        FilterListImport failed;
        failed.error = read.error;
        return failed;
    }
    return parse(text);
}

// Numbers the filters from 1, in the form parse() reads: 1000 Hz, -3.5 dB, Q 1.4 becomes "Filter
// 1: ON PK Fc 1000 Hz Gain -3.50 dB Q 1.40". Two decimals hold a 0.25 dB step exactly. Bands are
// not checked against the DSP's limits here, and an empty list gives empty text, which parse()
// reports as an error.
std::string FilterList::write(const std::vector<BandSetting>& bands)
{
    std::string text;
    int number = 0;
    for (const BandSetting& band : bands) {
        text += "Filter " + std::to_string(++number) + ": ON PK Fc " +
                std::to_string(std::lround(band.frequency)) + " Hz Gain " + fixedText(band.gain, 2) + " dB Q " +
                fixedText(band.q, 2) + "\n";
    }
    return text;
}

} // namespace korvell
