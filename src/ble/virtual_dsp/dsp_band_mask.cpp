/*
 * Converts between the valid flags of a channel's bands and a bit mask, and between that mask and
 * its five wire bytes.
 */
#include "ble/virtual_dsp/dsp_band_mask.h"

#include "ble/virtual_dsp/dsp_byte_reader.h"
#include "ble/virtual_dsp/dsp_byte_writer.h"

namespace korvell::virtual_dsp {

std::uint64_t DspBandMask::of(const ChannelBands& bands)
{
    std::uint64_t mask = 0;
    for (int band = 0; band < kBandCount; ++band) {
        if (bands[band].valid == 1)
            mask |= std::uint64_t{1} << band;
    }
    return mask;
}

void DspBandMask::apply(std::uint64_t mask, ChannelBands& bands)
{
    // Each band's flag is overwritten, so a clear bit switches its band off.
    for (int band = 0; band < kBandCount; ++band)
        bands[band].valid = (mask >> band) & 1 ? 1 : 0;
}

void DspBandMask::write(DspByteWriter& writer, std::uint64_t mask)
{
    writer.byte(static_cast<int>((mask >> 32) & 0xFF));
    writer.u32(static_cast<std::uint32_t>(mask & 0xFFFFFFFFu));
}

std::uint64_t DspBandMask::read(DspByteReader& reader)
{
    // Separate statements fix the order of the two reads; operands of a single expression could be
    // evaluated in either order.
    const auto high = static_cast<std::uint64_t>(reader.byte());
    const auto low = static_cast<std::uint64_t>(reader.u32());
    return (high << 32) | low;
}

} // namespace korvell::virtual_dsp
