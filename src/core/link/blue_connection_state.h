#pragma once

namespace korvell {

// Link state reported by the platform channel.
enum class BlueConnectionState { connected, disconnected };

} // namespace korvell
