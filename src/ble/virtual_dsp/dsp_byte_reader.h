#pragma once

#include "core/util/bytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvell::virtual_dsp {

// Reads the DSP's wire forms from a byte string in sequence. Every read checks
// the remaining length; a read past the end fails, returns 0 and leaves the
// reader failed, so a decoder can read a whole record and check ok() once.
class DspByteReader {
public:
    explicit DspByteReader(const Bytes& bytes, std::size_t offset = 0) : _bytes(bytes), _offset(offset) {}

    int byte();       // 0..255
    int signedByte(); // -128..127
    int u16();        // 0..65535
    int s16();        // -32768..32767
    std::uint32_t u32();
    // width bytes as text with the zero bytes removed.
    std::string text(std::size_t width);
    void skip(std::size_t count);

    bool ok() const { return !_failed; }
    std::size_t offset() const { return _offset; }
    std::size_t remaining() const { return _failed ? 0 : _bytes.size() - _offset; }

private:
    bool take(std::size_t count);

    const Bytes& _bytes;
    std::size_t _offset;
    bool _failed = false;
};

} // namespace korvell::virtual_dsp
