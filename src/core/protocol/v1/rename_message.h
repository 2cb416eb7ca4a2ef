#pragma once

#include "core/protocol/v1/message.h"

#include <string>

namespace korvell {

// A custom input or output name: kind, index, then the name in a 10-byte field.
class RenameMessage : public Message {
public:
    static constexpr std::uint8_t kCode = 244;
    static constexpr int kInputKind = 0;
    static constexpr int kOutputKind = 1;

    const int kind; // 0 input, 1 output
    const int index;
    const std::string text; // UTF-8, "" for no custom name

    RenameMessage(int kind, int index, std::string text)
        : Message(kCode, 12), kind(kind), index(index), text(std::move(text))
    {
    }

    Bytes payload() const override;
};

} // namespace korvell
