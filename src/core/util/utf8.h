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

// True when bytes start with a UTF-16 byte-order mark (FF FE or FE FF), as
// text saved as "Unicode" by some Windows programs does.
bool hasUtf16ByteOrderMark(std::string_view bytes);

// UTF-16 text after its byte-order mark (which gives the byte order), as
// UTF-8 without the mark. A lone surrogate or an odd last byte becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes);

} // namespace korvell
