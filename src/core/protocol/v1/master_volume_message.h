#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// Sends the master volume of the working set, a signed byte.
class MasterVolumeMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kCode = 7;

    explicit MasterVolumeMessage(int masterVolume) : ValueMessage(kCode, 1, masterVolume, true) {}
};

} // namespace korvell
