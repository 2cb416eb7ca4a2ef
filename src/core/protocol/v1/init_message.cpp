/*
 * Composes the eight-byte greeting, the year taking two bytes.
 */
#include "core/protocol/v1/init_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes InitMessage::payload() const
{
    // A received greeting leaves _now at its default, so its payload must come from the frame.
    if (isReceived())
        return Message::payload();
    ByteWriter writer(kPayloadLength);
    writer.byte(kLeadByte);
    writer.u16(_now.year);
    writer.byte(_now.month);
    writer.byte(_now.day);
    writer.byte(_now.hour);
    writer.byte(_now.minute);
    writer.byte(_now.second);
    return std::move(writer).result();
}

} // namespace korvell
