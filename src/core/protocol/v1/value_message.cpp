#include "core/protocol/v1/value_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes ValueMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.saturated(value(), payloadLength(), isSigned());
    return std::move(writer).result();
}

} // namespace korvell
