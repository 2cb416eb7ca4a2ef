#pragma once

#include "core/util/bytes.h"

#include <cstdint>

namespace korvell::virtual_dsp {

// Frames as the device sends them. Version 1: 0xEF, code, length N, payload,
// checksum of the payload. Version 2: 0xFA, body length B (16-bit, B = payload
// + 1), checksum of those three bytes, payload (its first byte is the code),
// checksum of the payload. A checksum is the byte sum modulo 256.
class DspFrame {
public:
    DspFrame() = delete;

    static std::uint8_t checksum(const std::uint8_t* data, std::size_t size);
    static std::uint8_t checksum(const Bytes& bytes) { return checksum(bytes.data(), bytes.size()); }

    // A device report; the payload must be at most 255 bytes.
    static Bytes v1(int code, const Bytes& payload);
    // A version-2 frame around payload (code byte first); at most 65534 bytes.
    static Bytes v2(const Bytes& payload);
};

} // namespace korvell::virtual_dsp
