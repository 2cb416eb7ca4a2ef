/*
 * Lays out the nine payload bytes around the connect password: lead byte, 32-bit password, trail
 * byte, then three zeros.
 */
#include "core/protocol/v1/authenticate_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes AuthenticateMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(kLeadByte);
    writer.u32(static_cast<std::uint32_t>(_password));
    writer.byte(kTrailByte);
    writer.zeros(kPaddingSize);
    return std::move(writer).result();
}

} // namespace korvell
