/*
 * Checks and cuts UTF-8 and converts other encodings to it. isValidUtf8 and truncateUtf8 walk the
 * text by sequenceLength, which returns 0 for a malformed sequence: the first then gives up, the
 * second keeps the byte and counts it as one. utf16ToUtf8 works out code points and leaves their
 * encoding to appendUtf8.
 */
#include "core/util/utf8.h"

#include <cstdint>

namespace korvell {

namespace {

// Length of the well-formed sequence starting at text[i], or 0 when it is not one.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range of the second byte, narrowed below for four lead bytes. E0 80 80 would spell
    // U+0000 in three bytes, so after E0 the second byte starts at A0.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so the leads start at C2; a stray
    // continuation byte (80..BF) ends in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return 0;
    }
    // Comes before the reads below, which would otherwise pass the end; a sequence cut off there
    // counts as malformed.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

// The lead byte tells the length and holds the top bits, each later byte six more: 0x20AC becomes
// E2 82 AC. The caller keeps surrogates out.
void appendUtf8(std::string& text, std::uint32_t code)
{
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

} // namespace

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string truncateUtf8(std::string_view text, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = sequenceLength(text, end);
        if (length == 0)
            length = 1;
        // A character that does not fit whole is left out: "abc" and a two-byte character cut to 4
        // bytes give "abc".
        if (end + length > maxBytes)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            // Latin-1 values equal their code points and stay below 0x100, so two bytes are
            // enough: E9 becomes C3 A9.
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

bool hasUtf16ByteOrderMark(std::string_view bytes)
{
    return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

std::string utf16ToUtf8(std::string_view bytes)
{
    // Read before the mark is removed; text without a mark is taken as little-endian.
    const bool bigEndian = bytes.substr(0, 2) == "\xFE\xFF";
    if (hasUtf16ByteOrderMark(bytes))
        bytes.remove_prefix(2);
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<std::uint8_t>(bytes[i]);
        const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
        return bigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    std::string text;
    text.reserve(bytes.size() / 2 * 3 / 2 + 3);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of the pair gives ten bits: D83D DE00 is 0x10000 + 0xF400 + 0x200 =
                // 0x1F600.
                appendUtf8(text, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD, and the unit after it is then decoded on
        // its own.
        appendUtf8(text, code >= 0xD800 && code <= 0xDFFF ? kReplacement : code);
    }
    // An odd byte left at the end is half a unit and also shows as U+FFFD.
    if (i < bytes.size())
        appendUtf8(text, kReplacement);
    return text;
}

} // namespace korvell
