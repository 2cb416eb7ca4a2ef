#pragma once

#include "core/util/bytes.h"

#include <cstdint>
#include <span>

namespace korvell {

// Appends wire values to a byte string: bytes modulo 256 (negative values in
// two's complement), 16- and 32-bit values big-endian.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t capacity = 0) { _bytes.reserve(capacity); }

    void byte(int value) { _bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(int value)
    {
        byte(value >> 8);
        byte(value);
    }
    void u32(std::uint32_t value)
    {
        u16(static_cast<int>(value >> 16));
        u16(static_cast<int>(value & 0xFFFF));
    }
    // value in width bytes, big-endian (modulo 256^width).
    void bigEndian(int value, std::size_t width)
    {
        for (std::size_t shift = width; shift-- > 0;)
            byte(value >> (8 * shift));
    }
    void bytes(std::span<const std::uint8_t> values) { _bytes.insert(_bytes.end(), values.begin(), values.end()); }
    void zeros(std::size_t count) { _bytes.insert(_bytes.end(), count, 0); }

    std::size_t size() const { return _bytes.size(); }
    const Bytes& result() const& { return _bytes; }
    Bytes result() && { return std::move(_bytes); }

private:
    Bytes _bytes;
};

} // namespace korvell
