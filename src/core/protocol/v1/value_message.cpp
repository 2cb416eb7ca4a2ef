/*
 * Writes the stored value across the whole payload width, saturated to what that width can hold.
 */
#include "core/protocol/v1/value_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes ValueMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.saturated(_value, payloadLength(), _signed);
    return std::move(writer).result();
}

} // namespace korvell
