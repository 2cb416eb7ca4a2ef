/*
 * Folds the valid flags of a channel's bands into one integer and back, and carries that integer
 * through the writer and reader as five big-endian bytes.
 */
#include "ble/virtual_dsp/band_mask.h"

#include "ble/virtual_dsp/byte_reader.h"
#include "ble/virtual_dsp/byte_writer.h"

namespace korvell {

std::uint64_t BandMask::of(const ChannelBands& bands)
{
    std::uint64_t mask = 0;
    for (int band = 0; band < kBandCount; ++band) {
        // A flag counts as in use only when it is exactly 1.
        if (bands[band].valid == 1)
            mask |= std::uint64_t{1} << band;
    }
    return mask;
}

void BandMask::apply(std::uint64_t mask, ChannelBands& bands)
{
    for (int band = 0; band < kBandCount; ++band)
        bands[band].valid = (mask >> band) & 1 ? 1 : 0;
}

void BandMask::write(ByteWriter& writer, std::uint64_t mask)
{
    // Bits 35 and 0 set go out as 08 00 00 00 01; bits from 40 up are dropped.
    writer.byte(static_cast<int>((mask >> 32) & 0xFF));
    writer.u32(static_cast<std::uint32_t>(mask & 0xFFFFFFFFu));
}

std::uint64_t BandMask::read(ByteReader& reader)
{
    const auto high = static_cast<std::uint64_t>(reader.byte());
    const auto low = static_cast<std::uint64_t>(reader.u32());
    return (high << 32) | low;
}

} // namespace korvell
