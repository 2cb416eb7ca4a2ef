/*
 * Packs the source of each mixing slot into one byte, in slot order.
 */
#include "core/protocol/v1/mix_mask_message.h"

namespace korvell {

Bytes MixMaskMessage::payload() const
{
    Bytes bytes;
    for (const int source : sources)
        bytes.push_back(static_cast<std::uint8_t>(source));
    return bytes;
}

} // namespace korvell
