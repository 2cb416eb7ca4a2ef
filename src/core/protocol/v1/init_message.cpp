#include "core/protocol/v1/init_message.h"

#include "core/protocol/byte_writer.h"
#include "core/util/local_clock.h"

namespace korvell {

Bytes InitMessage::payload() const
{
    if (isReceived())
        return Message::payload();
    const LocalDateTime now = LocalClock::now();
    ByteWriter writer(kPayloadLength);
    writer.byte(kLeadByte);
    writer.u16(now.year);
    writer.byte(now.month);
    writer.byte(now.day);
    writer.byte(now.hour);
    writer.byte(now.minute);
    writer.byte(now.second);
    return std::move(writer).result();
}

} // namespace korvell
