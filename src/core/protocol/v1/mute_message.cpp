/*
 * Builds the two-byte body from the channel and its state in DataCenter.
 */
#include "core/protocol/v1/mute_message.h"

#include "core/store/data_center.h"

namespace korvell {

Bytes MuteMessage::payload() const
{
    return {static_cast<std::uint8_t>(channel), static_cast<std::uint8_t>(DataCenter::mutes.at(channel))};
}

} // namespace korvell
