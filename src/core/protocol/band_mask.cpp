/*
 * Converts between the valid flags of a channel's bands, a 64-bit mask and its five wire bytes.
 * of() and apply() are opposites, as are write() and read().
 */
#include "core/protocol/band_mask.h"

namespace korvell {

std::uint64_t BandMask::of(const ChannelBands& bands)
{
    std::uint64_t mask = 0;
    for (int band = 0; band < kBandCount; ++band) {
        // Any nonzero flag counts as set. The 64-bit one is needed because bands beyond 31 would
        // not fit a 32-bit shift.
        if (bands[band].valid != 0)
            mask |= std::uint64_t{1} << band;
    }
    return mask;
}

void BandMask::write(ByteWriter& writer, std::uint64_t mask)
{
    writer.byte(static_cast<int>((mask >> 32) & 0xFF));
    writer.u32(static_cast<std::uint32_t>(mask & 0xFFFFFFFF));
}

std::uint64_t BandMask::read(std::span<const std::uint8_t, kSize> bytes)
{
    std::uint64_t mask = 0;
    for (const std::uint8_t byte : bytes)
        mask = (mask << 8) | byte;
    return mask;
}

void BandMask::apply(std::uint64_t mask, ChannelBands& bands)
{
    for (int band = 0; band < kBandCount; ++band)
        bands[band].valid = static_cast<int>((mask >> band) & 1);
}

} // namespace korvell
