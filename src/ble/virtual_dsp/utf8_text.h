#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvell {

// The checks the device makes on the names it stores and sends.
class Utf8Text {
public:
    Utf8Text() = delete;

    static bool isValid(std::string_view text);
    // The longest prefix of at most maxBytes bytes that does not cut a character.
    static std::string truncate(std::string_view text, std::size_t maxBytes);
};

} // namespace korvell
