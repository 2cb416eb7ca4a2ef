#pragma once

// What the host would write, built by hand from the byte tables, and a reader of
// what the device sent: deliberately independent of the device's own encoders.

#include "core/util/bytes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace korvell::host_bytes {

inline std::uint8_t sum(const Bytes& bytes, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    unsigned total = 0;
    for (std::size_t i = from; i < bytes.size() && i < to; ++i)
        total += bytes[i];
    return static_cast<std::uint8_t>(total);
}

// 0xEE, code, N, payload, checksum of the payload.
inline Bytes v1(int code, const Bytes& payload)
{
    Bytes frame{0xEE, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(sum(payload));
    return frame;
}

// 0xFA, B = payload + 1 (big-endian), header checksum, payload, payload checksum.
inline Bytes v2(const Bytes& payload)
{
    const std::size_t body = payload.size() + 1;
    Bytes frame{0xFA, static_cast<std::uint8_t>(body >> 8), static_cast<std::uint8_t>(body & 0xFF)};
    frame.push_back(sum(frame));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(sum(payload));
    return frame;
}

// The pieces of at most 20 bytes that the host's transport writes.
inline std::vector<Bytes> pieces(const Bytes& frame, std::size_t size = 20)
{
    std::vector<Bytes> result;
    for (std::size_t offset = 0; offset < frame.size(); offset += size)
        result.emplace_back(frame.begin() + offset, frame.begin() + std::min(frame.size(), offset + size));
    return result;
}

inline void put16(Bytes& bytes, std::size_t offset, int value)
{
    bytes.at(offset) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value & 0xFF);
}

inline int get16(const Bytes& bytes, std::size_t offset) { return (bytes.at(offset) << 8) | bytes.at(offset + 1); }

inline int signedByte(std::uint8_t value) { return static_cast<std::int8_t>(value); }

// A device frame cut out of the notification stream.
struct DeviceFrame {
    int version = 1;
    int code = 0;
    Bytes payload; // version 2: with the code byte first
};

// Splits the concatenated notifications into the device's frames; fails the
// test on anything that is not a well-formed device frame.
std::vector<DeviceFrame> deviceFrames(const Bytes& stream);

} // namespace korvell::host_bytes
