/*
 * Every typed read goes through take(), the one place that checks the length, records the error
 * and moves the position.
 */
#include "core/protocol/byte_reader.h"

#include "core/protocol/wire.h"

namespace korvell {

std::optional<std::span<const std::uint8_t>> ByteReader::take(std::size_t count, std::string_view field)
{
    // Comparing with what remains avoids a sum that could overflow. With 1 byte left, a u16 fails
    // and that byte stays unread.
    if (count > remaining()) {
        _error = std::string(field) + " needs " + std::to_string(count) + " bytes at offset " +
                 std::to_string(_position) + ", " + std::to_string(remaining()) + " left";
        return std::nullopt;
    }
    const auto bytes = _bytes.subspan(_position, count);
    _position += count;
    // A view into the body, not a copy, so it is valid only while the body lives.
    return bytes;
}

std::optional<int> ByteReader::byte(std::string_view field)
{
    const auto bytes = take(1, field);
    if (!bytes)
        return std::nullopt;
    return (*bytes)[0];
}

std::optional<int> ByteReader::signedByte(std::string_view field)
{
    const auto bytes = take(1, field);
    if (!bytes)
        return std::nullopt;
    return wire::signedByte((*bytes)[0]);
}

std::optional<int> ByteReader::u16(std::string_view field)
{
    const auto bytes = take(2, field);
    if (!bytes)
        return std::nullopt;
    return wire::u16At(bytes->data());
}

} // namespace korvell
