#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends 1 while the device's Bluetooth slave mode is on.
class BluetoothSlaveMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 245;

    BluetoothSlaveMessage() : ValueMessage(kCode, 1) {}

protected:
    int value() const override;
};

} // namespace korvell
