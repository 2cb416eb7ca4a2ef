/*
 * Composes channel, band and value; the derived class fixes the value's width and signedness at
 * construction.
 */
#include "core/protocol/v1/band_message.h"

#include "core/protocol/byte_writer.h"

namespace korvell {

Bytes BandMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(channel);
    writer.byte(band);
    writer.saturated(value, _width, _signed);
    return std::move(writer).result();
}

} // namespace korvell
