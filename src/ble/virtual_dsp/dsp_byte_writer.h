#pragma once

#include "core/util/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvell::virtual_dsp {

// Appends the DSP's wire forms to a byte string: bytes (two's complement for
// negative values), big-endian 16- and 32-bit numbers and zero-padded texts.
class DspByteWriter {
public:
    void byte(int value) { _bytes.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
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
    void bytes(const Bytes& values) { _bytes.insert(_bytes.end(), values.begin(), values.end()); }
    void zeros(std::size_t count) { _bytes.insert(_bytes.end(), count, 0); }
    // The text's bytes, cut or padded with zero bytes to exactly width bytes.
    void text(std::string_view value, std::size_t width);

    std::size_t size() const { return _bytes.size(); }
    const Bytes& data() const { return _bytes; }
    Bytes take() { return std::move(_bytes); }

private:
    Bytes _bytes;
};

} // namespace korvell::virtual_dsp
