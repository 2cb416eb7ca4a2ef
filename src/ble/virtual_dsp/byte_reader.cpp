/*
 * Reads big-endian numbers and text in sequence from a byte string. Each read goes through take,
 * which checks the length, then moves the offset; the values are picked up behind it. A failed
 * take blocks all later ones.
 */
#include "ble/virtual_dsp/byte_reader.h"

namespace korvell {

bool ByteReader::take(std::size_t count)
{
    if (_failed || _bytes.size() - _offset < count) {
        _failed = true;
        return false;
    }
    _offset += count;
    return true;
}

int ByteReader::byte()
{
    return take(1) ? _bytes[_offset - 1] : 0;
}

int ByteReader::signedByte()
{
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(byte()));
}

int ByteReader::u16()
{
    if (!take(2))
        return 0;
    return (_bytes[_offset - 2] << 8) | _bytes[_offset - 1];
}

int ByteReader::s16()
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16()));
}

std::uint32_t ByteReader::u32()
{
    const auto high = static_cast<std::uint32_t>(u16());
    const auto low = static_cast<std::uint32_t>(u16());
    return (high << 16) | low;
}

std::string ByteReader::text(std::size_t width)
{
    if (!take(width))
        return {};
    std::string value;
    // Zero bytes are dropped wherever they stand, not just at the end: 41 00 42 gives "AB".
    for (std::size_t i = _offset - width; i < _offset; ++i) {
        if (_bytes[i] != 0)
            value.push_back(static_cast<char>(_bytes[i]));
    }
    return value;
}

void ByteReader::skip(std::size_t count)
{
    take(count);
}

} // namespace korvell
