#include "core/protocol/v1/band_message.h"

#include "core/protocol/byte_writer.h"
#include "core/store/data_center.h"

namespace korvell {

Bytes BandMessage::payload() const
{
    ByteWriter writer(payloadLength());
    writer.byte(channel);
    writer.byte(band);
    // Gains are signed; frequencies and Q are not.
    writer.saturated(DataCenter::activeMode.equalizers.at(channel).at(band).*_field, _width,
                     _field == &EqualizerModel::gain);
    return std::move(writer).result();
}

} // namespace korvell
