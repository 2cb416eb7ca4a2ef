#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvell {

// Reads a body strictly in sequence. A read past the end fails, records which
// field was missing and where, and leaves the position unchanged, so the caller
// stops before storing anything of that field.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

    // The next count bytes, or nullopt when fewer remain.
    std::optional<std::span<const std::uint8_t>> take(std::size_t count, std::string_view field);
    std::optional<int> byte(std::string_view field);
    std::optional<int> signedByte(std::string_view field);
    std::optional<int> u16(std::string_view field);

    // Marks the body as unusable for a reason found in the bytes already read.
    void fail(std::string reason) { _error = std::move(reason); }

    std::size_t position() const { return _position; }
    std::size_t remaining() const { return _bytes.size() - _position; }
    // Why the last failed read failed ("" while every read succeeded).
    const std::string& error() const { return _error; }

private:
    std::span<const std::uint8_t> _bytes;
    std::size_t _position = 0;
    std::string _error;
};

} // namespace korvell
