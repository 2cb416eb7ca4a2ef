#include "core/protocol/v1/mix_mask_message.h"

#include "core/store/data_center.h"

namespace korvell {

Bytes MixMaskMessage::payload() const
{
    Bytes bytes;
    for (const int source : DataCenter::activeMode.mixSources)
        bytes.push_back(static_cast<std::uint8_t>(source));
    return bytes;
}

} // namespace korvell
