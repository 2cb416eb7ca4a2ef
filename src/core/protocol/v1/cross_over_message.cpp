/*
 * Writes an output's two filters in seven untagged bytes, so the order of the calls is the format:
 * high-pass, then low-pass.
 */
#include "core/protocol/v1/cross_over_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes CrossOverMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(channel);
    writer.unsigned16(filters.highFrequency);
    writer.signedByte(filters.highSlope);
    writer.unsigned16(filters.lowFrequency);
    writer.signedByte(filters.lowSlope);
    return std::move(writer).result();
}

} // namespace korvell
