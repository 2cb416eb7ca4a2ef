/*
 * Turns a byte stream that arrives in arbitrary pieces into checked host frames. feed() appends
 * each piece to _buffer, brings the next start byte to index 0, where both parsers expect it, and
 * calls parseV1 or parseV2. A parser either asks to wait, which leaves the buffer for the next
 * piece, or reports in used how many bytes to consume, with or without a frame.
 */
#include "ble/virtual_dsp/host_frame_assembler.h"

#include "ble/virtual_dsp/dsp_codes.h"
#include "ble/virtual_dsp/dsp_frame.h"
#include "core/util/console.h"

#include <string>

namespace korvell::virtual_dsp {

using namespace dsp_codes;

namespace {

bool isStart(std::uint8_t byte) { return byte == kHostStart || byte == kV2Start; }

void report(const std::string& text) { consoleLine("virtual DSP: " + text); }

} // namespace

// parseV1 relies on this twice: to refuse a wrong length before the payload has arrived, and to
// tell known codes from unknown ones. Some commands occupy 16 consecutive codes and are matched as
// ranges.
int HostFrameAssembler::payloadLength(int code)
{
    if (code >= kVolumeBase && code < kVolumeBase + 16)
        return 1;
    if (code >= kDelayBase && code < kDelayBase + 16)
        return 2;
    if (code >= kPhaseBase && code < kPhaseBase + 16)
        return 1;
    if (code >= kEqualizerGainBase && code < kEqualizerGainBase + 16)
        return 77;
    if (code >= kEqualizerQValueBase && code < kEqualizerQValueBase + 16)
        return 41;
    if (code >= kEqualizerFrequencyBase && code < kEqualizerFrequencyBase + 16)
        return 77;
    switch (code) {
    case kEffect:
    case kSource:
    case kMasterVolume:
    case kReset:
    case kSave:
    case kBluetoothSlave:
    case kReserve1:
    case kReserve1 + 1:
    case kReserve3:
        return 1;
    case kMute:
    case kAck:
        return 2;
    case kQValue:
    case kFrequencyMix:
        return 3;
    case kMix:
    case kGain:
    case kFrequency:
    case kPassword:
        return 4;
    case kMixMask:
        return 6;
    case kNoise:
    case kCrossOver:
        return 7;
    case kInit:
        return 8;
    case kAuthenticate:
        return 9;
    case kRename:
        return 12;
    default:
        return -1;
    }
}

std::vector<HostFrame> HostFrameAssembler::feed(const Bytes& piece)
{
    _buffer.insert(_buffer.end(), piece.begin(), piece.end());
    std::vector<HostFrame> frames;
    std::size_t position = 0;
    while (position < _buffer.size()) {
        if (!isStart(_buffer[position])) {
            std::size_t next = position;
            while (next < _buffer.size() && !isStart(_buffer[next]))
                ++next;
            report("dropped " + std::to_string(next - position) + " stray bytes");
            position = next;
            continue;
        }
        // Parse at the front of a view that begins at position.
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(position));
        position = 0;
        std::size_t used = 0;
        HostFrame frame;
        const Outcome outcome = _buffer[0] == kHostStart ? parseV1(used, frame) : parseV2(used, frame);
        if (outcome == Outcome::Wait)
            return frames;
        if (outcome == Outcome::Frame)
            frames.push_back(std::move(frame));
        // used is at least 1 for every outcome but Wait, so the loop always advances.
        position = used;
    }
    _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(position));
    return frames;
}

HostFrameAssembler::Outcome HostFrameAssembler::parseV1(std::size_t& used, HostFrame& frame) const
{
    // Layout: start, code, length, payload, checksum. A one-byte payload makes a frame of 5 bytes
    // with the checksum at index 4.
    if (_buffer.size() < 3)
        return Outcome::Wait;
    const int code = _buffer[1];
    const std::size_t length = _buffer[2];
    const int expected = payloadLength(code);
    // Refusing here avoids waiting for payload bytes that may never come. Only the start byte is
    // consumed, since a real frame may begin right behind it.
    if (expected >= 0 && static_cast<std::size_t>(expected) != length) {
        report("length " + std::to_string(length) + " does not fit command " + std::to_string(code) + ", dropped");
        used = 1;
        return Outcome::Dropped;
    }
    if (_buffer.size() < length + 4)
        return Outcome::Wait;
    const bool valid = DspFrame::checksum(_buffer.data() + 3, length) == _buffer[3 + length];
    if (!valid) {
        report("checksum error in command " + std::to_string(code) + ", dropped");
        // A known code with its own length frames the bytes; otherwise resynchronise.
        used = expected >= 0 ? length + 4 : 1;
        return Outcome::Dropped;
    }
    // The checksum matched, so the announced length is taken as right and the frame is skipped
    // whole.
    if (expected < 0) {
        report("unknown command " + std::to_string(code) + ", dropped");
        used = length + 4;
        return Outcome::Dropped;
    }
    frame.version = 1;
    frame.code = code;
    frame.payload.assign(_buffer.begin() + 3, _buffer.begin() + 3 + static_cast<std::ptrdiff_t>(length));
    used = length + 4;
    return Outcome::Frame;
}

HostFrameAssembler::Outcome HostFrameAssembler::parseV2(std::size_t& used, HostFrame& frame) const
{
    // Layout: start, 16-bit body length with the high byte first, header checksum, body. The body
    // ends with its own checksum, so a length of 2919 (0x0B, 0x67) means 2918 payload bytes and a
    // frame of 2923.
    if (_buffer.size() < 4)
        return Outcome::Wait;
    const std::size_t body = (static_cast<std::size_t>(_buffer[1]) << 8) | _buffer[2];
    // The header is checked before the body is waited for, so a stray start byte rarely stalls
    // reception. A body below 2 cannot hold both a code and a checksum.
    if (DspFrame::checksum(_buffer.data(), 3) != _buffer[3] || body < 2 || body > kMaxV2Body) {
        report("bad version-2 header, dropped");
        used = 1;
        return Outcome::Dropped;
    }
    if (_buffer.size() < body + 4)
        return Outcome::Wait;
    // The header was valid, so its length marks where the next frame begins.
    if (DspFrame::checksum(_buffer.data() + 4, body - 1) != _buffer[3 + body]) {
        report("version-2 payload checksum error, dropped");
        used = body + 4;
        return Outcome::Dropped;
    }
    frame.version = 2;
    frame.code = _buffer[4];
    frame.payload.assign(_buffer.begin() + 4, _buffer.begin() + 3 + static_cast<std::ptrdiff_t>(body));
    used = body + 4;
    return Outcome::Frame;
}

} // namespace korvell::virtual_dsp
