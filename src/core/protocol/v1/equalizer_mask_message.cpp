/*
 * Decodes the DSP's band mask for one output and compares such masks. deliver() passes a report on
 * only if decode() found every field and a known output. differs() works apart from the message,
 * on two plain masks.
 */
#include "core/protocol/v1/equalizer_mask_message.h"

#include "core/protocol/band_mask.h"
#include "core/protocol/byte_reader.h"
#include "core/protocol/report_sink.h"
#include "core/store/limits.h"
#include "core/util/console.h"

namespace korvell {

std::optional<EqualizerMaskMessage::BandMaskReport> EqualizerMaskMessage::decode() const
{
    const Bytes body = payload();
    ByteReader reader(body);
    const auto channel = reader.byte("channel");
    const auto maskBytes = channel ? reader.take(BandMask::kSize, "band mask") : std::nullopt;
    if (!maskBytes) {
        consoleLine("EqualizerMaskMessage: " + reader.error());
        return std::nullopt;
    }
    // The byte can hold up to 255, so a channel such as 200 stops here.
    if (*channel >= kOutputCount) {
        consoleLine("EqualizerMaskMessage: no output " + std::to_string(*channel));
        return std::nullopt;
    }
    return BandMaskReport{*channel, BandMask::read(maskBytes->first<BandMask::kSize>())};
}

void EqualizerMaskMessage::deliver(ReportSink& sink) const
{
    if (const auto report = decode())
        sink.onBandMask(*report);
}

int EqualizerMaskMessage::differs(std::uint64_t deviceMask, std::uint64_t hostMask)
{
    // The mask travels in 40 bits but only the low 36 stand for bands, so differences above them
    // are ignored.
    const std::uint64_t bands = (std::uint64_t{1} << kBandCount) - 1;
    return ((deviceMask ^ hostMask) & bands) != 0 ? 1 : 0;
}

} // namespace korvell
