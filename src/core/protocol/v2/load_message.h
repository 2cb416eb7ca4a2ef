#pragma once

#include "core/protocol/byte_reader.h"
#include "core/protocol/v2/message_v2.h"
#include "core/store/device_parameter_set.h"

#include <string>

namespace korvell {

// The DSP's complete parameter set, sent once after a connection is accepted. It
// decodes into a DeviceParameterSet; the receiver chooses which one.
//
// Body: header (below), six mode records (ModeRecord), device record
// (DeviceRecord), reserve-button states (not with protocol version 1), active
// mode index. The body is read strictly in sequence; a body that ends early or
// carries a name that is not UTF-8 stops the decoding with the reader's error:
// what was read stays in the set (the mode number of each record read becomes
// the active index, as the complete download's last byte would) and nothing
// after it changes.
class LoadMessage : public MessageV2 {
public:
    static constexpr std::uint8_t kCode = 0;

    static constexpr std::size_t kProtocolVersion = 1;  // byte
    static constexpr std::size_t kFlags = 2;            // 16-bit
    static constexpr std::size_t kUnusedFlags = 4;      // 2 bytes
    static constexpr std::size_t kActivationYear = 6;   // 16-bit, 0 = not activated
    static constexpr std::size_t kActivationTime = 8;   // month, day, hour, minute, second
    static constexpr std::size_t kUnusedHeader = 13;    // 8 bytes
    static constexpr std::size_t kMutes = 21;           // 16 bytes
    static constexpr std::size_t kMasks = 37;           // 8 x 16-bit; protocol 1: 16 test bytes
    static constexpr std::size_t kBandLayout = 53;      // byte
    static constexpr std::size_t kPairLimits = 54;      // 8 bytes, one per output pair
    static constexpr std::size_t kModeRecords = 62;
    static constexpr std::size_t kHeaderSize = kModeRecords;

    static constexpr int kRoutingEnabledBit = 1 << 0;
    static constexpr int kForceLinkedBit = 1 << 2;

    // Bytes after the device record: the reserve-button states, then the active mode index.
    static std::size_t tailSize(int protocolVersion);
    static std::size_t bodySize(int protocolVersion);

    struct Outcome {
        bool complete = false;
        std::string error;          // why the decoding stopped, when not complete
        std::size_t unreadBytes = 0; // bytes after the active mode index, when complete
    };

    explicit LoadMessage(Bytes frame) : MessageV2(kCode, std::move(frame)) {}

    // Reads the body over set, field by field, up to the first fault; fields the
    // body does not carry (mixing, for protocol version 1) keep their values.
    Outcome decodeInto(DeviceParameterSet& set) const;
    void deliver(ReportSink& sink) const override;
    std::string_view name() const override { return "LoadMessage"; }

private:
    static bool decode(ByteReader& reader, DeviceParameterSet& set);
    static bool decodeHeader(ByteReader& reader, DeviceParameterSet& set);
};

} // namespace korvell
