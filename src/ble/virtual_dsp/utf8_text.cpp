/*
 * Checks UTF-8 one sequence at a time and cuts text only between sequences. isValid and truncate
 * both step through the text with validSequence, whose 0 means broken or incomplete; isValid then
 * fails, while truncate ends its prefix there.
 */
#include "ble/virtual_dsp/utf8_text.h"

namespace korvell {

namespace {

// Length of the sequence that starts with lead, or 0 when lead cannot start one.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF can only continue a sequence, and 0xC0 and 0xC1 could only start overlong
    // forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Length of the valid sequence at position, or 0.
std::size_t validSequence(std::string_view text, std::size_t position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    const std::size_t length = sequenceLength(lead);
    if (length == 0 || position + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[position + i]) & 0xC0) != 0x80)
            return 0;
    }
    // A one-byte character at the end of the text has no byte after it; the fallback keeps the
    // index in range, and the tests below concern longer sequences only.
    const auto second = static_cast<unsigned char>(text[position + 1 < text.size() ? position + 1 : position]);
    // Overlong forms, surrogates and code points above U+10FFFF.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

} // namespace

bool Utf8Text::isValid(std::string_view text)
{
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t length = validSequence(text, position);
        if (length == 0)
            return false;
        position += length;
    }
    return true;
}

std::string Utf8Text::truncate(std::string_view text, std::size_t maxBytes)
{
    // end stays on a sequence boundary: a one-byte character followed by a two-byte one, with
    // maxBytes 2, yields just the first.
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = validSequence(text, end);
        if (length == 0 || end + length > maxBytes)
            break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

} // namespace korvell
