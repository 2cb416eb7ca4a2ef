#pragma once

#include <optional>
#include <string_view>

namespace korvell {

// Link state reported by the platform in "ConnectionState" events.
enum class BlueConnectionState { connected, disconnected };

// "connected" / "disconnected"; anything else has no state.
inline std::optional<BlueConnectionState> parseBlueConnectionState(std::string_view text)
{
    if (text == "connected")
        return BlueConnectionState::connected;
    if (text == "disconnected")
        return BlueConnectionState::disconnected;
    return std::nullopt;
}

} // namespace korvell
