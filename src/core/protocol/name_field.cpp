/*
 * Writes text into a fixed-size field and reads it back, checking the encoding first.
 */
#include "core/protocol/name_field.h"

#include "core/util/utf8.h"

#include <string>

namespace korvell {

void NameField::write(ByteWriter& writer, std::string_view name, std::size_t size)
{
    const std::string text = truncateUtf8(name, size);
    writer.bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    // The subtraction is unsigned and needs the cut above; a 4-byte name in a 10-byte field gets 6
    // zeros.
    writer.zeros(size - text.size());
}

std::optional<std::string> NameField::read(std::span<const std::uint8_t> field)
{
    std::string text(reinterpret_cast<const char*>(field.data()), field.size());
    if (!isValidUtf8(text))
        return std::nullopt;
    std::erase(text, '\0');
    return text;
}

} // namespace korvell
