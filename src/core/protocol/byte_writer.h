#pragma once

#include "core/util/bytes.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace korvell {

// Appends wire values to a byte string: bytes modulo 256 (negative values in
// two's complement), 16- and 32-bit values big-endian. Parameter values go
// through the saturating forms: a value that does not fit its field is sent as
// the nearest one that does, never as its low bits (-33 dB must not arrive as
// +31 dB).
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
    // value limited to what width bytes hold: -2^(8w-1) ... 2^(8w-1) - 1 when
    // signed, 0 ... 2^(8w) - 1 when not.
    void saturated(long long value, std::size_t width, bool isSigned)
    {
        const int bits = 8 * static_cast<int>(std::min<std::size_t>(width, 4));
        const long long low = isSigned ? -(1LL << (bits - 1)) : 0;
        const long long high = isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
        const long long limited = std::clamp(value, low, high);
        for (std::size_t shift = width; shift-- > 0;)
            byte(static_cast<int>((limited >> (8 * std::min<std::size_t>(shift, 7))) & 0xFF));
    }
    void signedByte(int value) { saturated(value, 1, true); }
    void unsignedByte(int value) { saturated(value, 1, false); }
    void signed16(int value) { saturated(value, 2, true); }
    void unsigned16(int value) { saturated(value, 2, false); }

    void bytes(std::span<const std::uint8_t> values) { _bytes.insert(_bytes.end(), values.begin(), values.end()); }
    void zeros(std::size_t count) { _bytes.insert(_bytes.end(), count, 0); }

    std::size_t size() const { return _bytes.size(); }
    const Bytes& result() const& { return _bytes; }
    Bytes result() && { return std::move(_bytes); }

private:
    Bytes _bytes;
};

} // namespace korvell
