/*
 * Composes an equalizer payload from the band copy taken at construction, so later edits to the
 * working set do not alter a queued message.
 */
#include "core/protocol/v1/channel_equalizer_message.h"

#include "core/protocol/band_mask.h"
#include "core/util/console.h"

#include <string>

namespace korvell {

ChannelEqualizerMessage::ChannelEqualizerMessage(std::uint8_t codeBase, int channel, const ChannelBands& bands,
                                                 BandField field, std::size_t width, bool logsMask)
    : Message(static_cast<std::uint8_t>(codeBase + channel), kBandCount * width + BandMask::kSize),
      channel(channel), _bands(bands), _field(field), _width(width), _logsMask(logsMask)
{
}

Bytes ChannelEqualizerMessage::payload() const
{
    ByteWriter writer(payloadLength());
    // Only gain may be negative, so comparing the member pointer selects signed saturation.
    for (const EqualizerModel& band : _bands)
        writer.saturated(band.*_field, _width, _field == &EqualizerModel::gain);
    const std::uint64_t mask = BandMask::of(_bands);
    if (_logsMask)
        consoleLine("MASK: " + std::to_string(mask));
    BandMask::write(writer, mask);
    return std::move(writer).result();
}

} // namespace korvell
