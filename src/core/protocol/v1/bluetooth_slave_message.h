#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends 1 while the device's Bluetooth slave mode is on.
class BluetoothSlaveMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 245;

    explicit BluetoothSlaveMessage(bool on) : ValueMessage(kCode, 1, on ? 1 : 0) {}
};

} // namespace korvell
