#pragma once

#include <cstdint>

// Number forms on the wire: multi-byte values big-endian, negative values in
// two's complement.
namespace korvell::wire {

inline int signedByte(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

inline int u16At(const std::uint8_t* bytes) { return (bytes[0] << 8) | bytes[1]; }

inline std::uint32_t u32At(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

} // namespace korvell::wire
