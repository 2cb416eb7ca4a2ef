#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvell {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The longest prefix of text of at most maxBytes bytes that does not end inside
// a character (text is taken as UTF-8; a stray byte counts as one character).
std::string truncateUtf8(std::string_view text, std::size_t maxBytes);

// Text whose characters are the byte values (U+0000..U+00FF), as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

} // namespace korvell
