#pragma once

#include "core/protocol/byte_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvell {

// A text in a fixed-size field: UTF-8 followed by zero bytes up to the field size.
class NameField {
public:
    // Channel names; reserve-button names use 20-byte fields.
    static constexpr std::size_t kChannelNameSize = 10;

    // Writes the name, cut at a character boundary if it is longer than the field.
    static void write(ByteWriter& writer, std::string_view name, std::size_t size = kChannelNameSize);
    // The text with every NUL removed, or nullopt when the bytes are not valid UTF-8.
    static std::optional<std::string> read(std::span<const std::uint8_t> field);
};

} // namespace korvell
