#include "core/protocol/v1/noise_message.h"

#include "core/protocol/byte_writer.h"
#include "core/protocol/noise_flags.h"
#include "core/store/data_center.h"

namespace korvell {

Bytes NoiseMessage::payload() const
{
    const auto& noises = DataCenter::activeMode.noises;
    ByteWriter writer(payloadLength());
    writer.byte(NoiseFlags::of(noises));
    for (const NoiseModel& gate : noises) {
        writer.signedByte(gate.value);
        writer.signedByte(gate.time);
    }
    return std::move(writer).result();
}

} // namespace korvell
