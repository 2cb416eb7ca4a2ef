#pragma once

#include "core/protocol/byte_writer.h"
#include "core/store/mode_model.h"

#include <cstdint>
#include <span>

namespace korvell {

// The 36-bit set of the bands of one output that are in use: bit i is the valid
// flag of band i. On the wire it is five bytes, big-endian: the first byte holds
// bits 32..39 (36..39 always 0), the last byte bits 0..7.
class BandMask {
public:
    static constexpr std::size_t kSize = 5;

    static std::uint64_t of(const ChannelBands& bands);
    static void write(ByteWriter& writer, std::uint64_t mask);
    // From the five wire bytes; bits above 35 are kept as sent.
    static std::uint64_t read(std::span<const std::uint8_t, kSize> bytes);
    // Sets every band's valid flag from its bit.
    static void apply(std::uint64_t mask, ChannelBands& bands);
};

} // namespace korvell
