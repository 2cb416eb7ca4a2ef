#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvell {

using Bytes = std::vector<std::uint8_t>;

// Lower-case hexadecimal text of a byte string, two digits a byte, no separators.
std::string toHex(const std::uint8_t* data, std::size_t size);
inline std::string toHex(const Bytes& bytes) { return toHex(bytes.data(), bytes.size()); }

} // namespace korvell
