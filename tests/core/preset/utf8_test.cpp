/*
 * Runs tables of byte strings through the UTF-8 validator and the truncating function, comparing
 * each result with the expected one.
 */
#include "core/util/utf8.h"

#include <gtest/gtest.h>

namespace korvell {
namespace {

TEST(Utf8, StrictValidation)
{
    // The escaped rows spell out raw bytes, since source text cannot hold them as characters.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"", true},
        {"Sub", true},
        {"Düsseldorf", true},
        {"日本", true},
        {"\xF0\x9F\x8E\xB5", true}, // U+1F3B5
        {"\xFF", false},
        {"\xC0\x80", false},         // overlong zero
        {"\xE0\x80\xAF", false},     // overlong slash
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"abc\xC3", false},          // cut inside a character
        {"\xE6\x97", false},
        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8, TruncationStopsAtACharacterBoundary)
{
    // The limit counts bytes, not characters. The euro sign takes 3 bytes, so after seven letters
    // it ends exactly at 10 and stays, while after eight it would end at 11 and is dropped whole.
    const struct {
        const char* text;
        std::size_t limit;
        const char* expected;
    } cases[] = {
        {"Sub", 10, "Sub"},
        {"0123456789AB", 10, "0123456789"},
        {"abcdefghi€", 10, "abcdefghi"},
        {"abcdefgh€", 10, "abcdefgh"},
        {"abcdefg€", 10, "abcdefg€"},
        {"日本語のテキスト", 10, "日本語"},
        {"\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5", 10, "\xF0\x9F\x8E\xB5\xF0\x9F\x8E\xB5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(truncateUtf8(c.text, c.limit), c.expected) << c.text;
}

} // namespace
} // namespace korvell
