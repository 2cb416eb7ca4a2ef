#pragma once

#include "core/store/mode_model.h"

#include <cstddef>

namespace korvell::virtual_dsp {

class DspByteReader;
class DspByteWriter;

// One mode parameter set on the wire, the same record in the download (device
// to host) and in the import slices (host to device):
//
//   0     mode number          2545  4 reserved bytes
//   1     16 volumes, 0.25 dB  2549  master volume, signed
//   17    16 delays, 16-bit    2550  4 unused bytes
//   49    16 phases            2554  high-level routes, 16 inputs x 16 outputs
//   65    16 band masks (5)    2810  low-level routes, 4 x 16
//   145   16 crossovers (6)    2874  digital routes, 2 x 16
//   241   576 gains, 0.25 dB   2906  noise flags, then value/time x 3
//   817   576 Q x 10           2913  frequency mixing: on, front, rear
//   1393  576 frequencies      2916  (not version 1) 6 mix sources, 6 x 16 mix routes
//
// A route byte is the percentage with bit 7 for the input's phase; the device
// sends 255 for an input it does not have.
class ModeRecordCodec {
public:
    ModeRecordCodec() = delete;

    static constexpr std::size_t kSizeV1 = 2916;
    static constexpr std::size_t kSize = 3018;
    static std::size_t size(int protocolVersion) { return protocolVersion == 1 ? kSizeV1 : kSize; }

    // The record as the device sends it in its download. Volumes and gains are
    // rounded to 0.25 dB steps (halves away from zero).
    static void write(DspByteWriter& writer, const ModeModel& mode, int modeNumber, int protocolVersion);

    // Reads a record written by the host into mode. Returns false, with mode
    // unchanged, when the bytes end early. The availability of the inputs is
    // the device's own and is kept.
    static bool read(DspByteReader& reader, int protocolVersion, ModeModel& mode);

    // x in 0.01 dB as a signed byte of 0.25 dB steps.
    static int quarterDecibels(int hundredths);
};

} // namespace korvell::virtual_dsp
