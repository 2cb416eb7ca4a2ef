#pragma once

#include "core/protocol/v1/value_message.h"

namespace korvell {

// The checked state of one of the three reserve buttons that the DSP names;
// button b (0..2) has the code 250 + b.
class ReserveButtonMessage : public ValueMessage {
public:
    static constexpr std::uint8_t kFirstCode = 250;

    const bool checked;

protected:
    ReserveButtonMessage(int button, bool checked)
        : ValueMessage(static_cast<std::uint8_t>(kFirstCode + button), 1, checked ? 1 : 0), checked(checked)
    {
    }
};

} // namespace korvell
