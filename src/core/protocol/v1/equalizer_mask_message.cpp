#include "core/protocol/v1/equalizer_mask_message.h"

#include "core/protocol/band_mask.h"
#include "core/protocol/byte_reader.h"
#include "core/protocol/v1/ack_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

namespace korvell {

void EqualizerMaskMessage::receive()
{
    const Bytes body = payload();
    ByteReader reader(body);
    const auto channel = reader.byte("channel");
    const auto maskBytes = channel ? reader.take(BandMask::kSize, "band mask") : std::nullopt;
    if (!maskBytes) {
        consoleLine("EqualizerMaskMessage: " + reader.error());
        return;
    }
    if (*channel >= kOutputCount) {
        consoleLine("EqualizerMaskMessage: no output " + std::to_string(*channel));
        return;
    }
    const std::uint64_t deviceMask = BandMask::read(maskBytes->first<BandMask::kSize>());
    const std::uint64_t hostMask = BandMask::of(DataCenter::activeMode.equalizers[*channel]);
    const std::uint64_t bands = (std::uint64_t{1} << kBandCount) - 1;
    const int differs = ((deviceMask ^ hostMask) & bands) != 0 ? 1 : 0;
    MessageCenter::sendMessage(AckMessage(kCode, differs));
}

} // namespace korvell
