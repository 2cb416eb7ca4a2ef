#pragma once

#include "core/store/mode_model.h"

#include <cstdint>

namespace korvell::virtual_dsp {

class DspByteReader;
class DspByteWriter;

// The 36-bit mask of a channel's bands in use: bit i is the valid flag of band i.
// On the wire it is five bytes, big-endian: the first holds bits 32..39.
class DspBandMask {
public:
    DspBandMask() = delete;

    static std::uint64_t of(const ChannelBands& bands);
    static void apply(std::uint64_t mask, ChannelBands& bands);
    static void write(DspByteWriter& writer, std::uint64_t mask);
    static std::uint64_t read(DspByteReader& reader);
};

} // namespace korvell::virtual_dsp
