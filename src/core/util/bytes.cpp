/*
 * Turns each byte into two digits by table lookup, high half first: 0x3A gives "3a", and size 0 an
 * empty text.
 */
#include "core/util/bytes.h"

namespace korvell {

std::string toHex(const std::uint8_t* data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0F]);
    }
    return text;
}

} // namespace korvell
