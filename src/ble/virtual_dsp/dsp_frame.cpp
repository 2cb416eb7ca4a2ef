/*
 * Wraps payloads in the two frame forms and computes their byte-sum checksums.
 */
#include "ble/virtual_dsp/dsp_frame.h"

#include "ble/virtual_dsp/dsp_codes.h"

#include <cassert>

namespace korvell::virtual_dsp {

std::uint8_t DspFrame::checksum(const std::uint8_t* data, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += data[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

Bytes DspFrame::v1(int code, const Bytes& payload)
{
    assert(payload.size() <= 255);
    Bytes frame;
    frame.reserve(payload.size() + 4);
    frame.push_back(dsp_codes::kDeviceStart);
    frame.push_back(static_cast<std::uint8_t>(code));
    frame.push_back(static_cast<std::uint8_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The checksum covers the payload alone, so a wrong code or length byte does not show in it.
    frame.push_back(checksum(payload));
    return frame;
}

Bytes DspFrame::v2(const Bytes& payload)
{
    assert(!payload.empty() && payload.size() < 65535);
    // The length also counts the closing checksum: a payload of two bytes gives 3, and the frame
    // opens with FA 00 03 FD.
    const std::size_t body = payload.size() + 1;
    Bytes frame;
    frame.reserve(body + 4);
    frame.push_back(dsp_codes::kV2Start);
    frame.push_back(static_cast<std::uint8_t>(body >> 8));
    frame.push_back(static_cast<std::uint8_t>(body & 0xFF));
    // This must come before the payload is appended, as it sums whatever the frame holds so far.
    frame.push_back(checksum(frame));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(checksum(payload));
    return frame;
}

} // namespace korvell::virtual_dsp
