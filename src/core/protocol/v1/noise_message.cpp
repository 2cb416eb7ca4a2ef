/*
 * Writes the flags byte computed over all gates, then a signed value and time per gate: 1 + 3 * 2
 * = 7 bytes.
 */
#include "core/protocol/v1/noise_message.h"

#include "core/protocol/byte_writer.h"
#include "core/protocol/noise_flags.h"

namespace korvell {

Bytes NoiseMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(NoiseFlags::of(gates));
    for (const NoiseModel& gate : gates) {
        writer.signedByte(gate.value);
        writer.signedByte(gate.time);
    }
    return std::move(writer).result();
}

} // namespace korvell
