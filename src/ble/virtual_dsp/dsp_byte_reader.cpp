/*
 * Decodes the wire forms by moving an offset through borrowed bytes, which must outlive the
 * reader. The wider reads are built from the narrower ones, and all of them depend on take for the
 * length check and the lasting failure flag.
 */
#include "ble/virtual_dsp/dsp_byte_reader.h"

namespace korvell::virtual_dsp {

bool DspByteReader::take(std::size_t count)
{
    if (_failed || _bytes.size() - _offset < count) {
        _failed = true;
        return false;
    }
    _offset += count;
    return true;
}

int DspByteReader::byte()
{
    return take(1) ? _bytes[_offset - 1] : 0;
}

int DspByteReader::signedByte()
{
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte()));
}

int DspByteReader::u16()
{
    if (!take(2))
        return 0;
    return (_bytes[_offset - 2] << 8) | _bytes[_offset - 1];
}

int DspByteReader::s16()
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16()));
}

std::uint32_t DspByteReader::u32()
{
    // If only two bytes are left, the high half is kept and the low half becomes 0, so ok()
    // decides whether the result counts.
    const auto high = static_cast<std::uint32_t>(u16());
    const auto low = static_cast<std::uint32_t>(u16());
    return (high << 16) | low;
}

std::string DspByteReader::text(std::size_t width)
{
    if (!take(width))
        return {};
    std::string value;
    for (std::size_t i = _offset - width; i < _offset; ++i) {
        if (_bytes[i] != 0)
            value.push_back(static_cast<char>(_bytes[i]));
    }
    return value;
}

void DspByteReader::skip(std::size_t count)
{
    take(count);
}

} // namespace korvell::virtual_dsp
