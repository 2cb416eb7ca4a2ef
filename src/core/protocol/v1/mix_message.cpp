/*
 * Encodes one route cell as four bytes: kind, input, output, and percent with phase packed by
 * RouteByte.
 */
#include "core/protocol/v1/mix_message.h"

#include "core/protocol/route_byte.h"

#include <stdexcept>
#include <string>

namespace korvell {

Bytes MixMessage::payload() const
{
    if (kind < 0 || kind > kMixKind)
        throw std::out_of_range("route kind out of range: " + std::to_string(kind));
    // Mixing slot 0 goes out as kind 2, input 2, just after digital inputs 0 and 1.
    const bool mixSlot = kind == kMixKind;
    return {static_cast<std::uint8_t>(mixSlot ? kDigitKind : kind),
            static_cast<std::uint8_t>(mixSlot ? inputIndex + kMixSlotOffset : inputIndex),
            static_cast<std::uint8_t>(outputIndex), RouteByte::encode(percent, phase)};
}

} // namespace korvell
