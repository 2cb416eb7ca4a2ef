#pragma once

#include "ble/virtual_dsp/host_frame.h"

#include <cstddef>
#include <vector>

namespace korvell::virtual_dsp {

// Rebuilds the host's frames from the pieces written to the DSP's write
// characteristic (20 bytes or fewer each; a frame may span many pieces and a
// piece may hold several frames). Bytes that cannot start a frame, frames with
// a wrong checksum or an impossible length and unknown commands are dropped with
// a console line; reception then goes on at the next start byte.
class HostFrameAssembler {
public:
    // The largest version-2 body the host sends (a mode slice of the import);
    // a header announcing more is treated as noise.
    static constexpr std::size_t kMaxV2Body = 4096;

    // Appends one written piece and returns the frames it completed, in order.
    std::vector<HostFrame> feed(const Bytes& piece);
    // Forgets a partly received frame (the link went down).
    void clear() { _buffer.clear(); }
    std::size_t pendingBytes() const { return _buffer.size(); }

    // The fixed payload length of a version-1 host command, or -1 for a code
    // the host never sends.
    static int payloadLength(int code);

private:
    enum class Outcome { Frame, Wait, Dropped };
    Outcome parseV1(std::size_t& used, HostFrame& frame) const;
    Outcome parseV2(std::size_t& used, HostFrame& frame) const;

    Bytes _buffer;
};

} // namespace korvell::virtual_dsp
