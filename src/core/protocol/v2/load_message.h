#pragma once

#include "core/protocol/byte_reader.h"
#include "core/protocol/v2/message_v2.h"
#include "core/store/device_parameter_set.h"

#include <functional>
#include <optional>

namespace korvell {

// The DSP's complete parameter set, sent once after a connection is accepted.
// receive() decodes it into the store, selects the DSP's active mode and
// announces the download ("kite-topic-connection" 3, "kite-topic-data-updated" 0).
//
// Body: header (below), six mode records (ModeRecord), device record
// (DeviceRecord), reserve-button states (not with protocol version 1), active
// mode index. The body is read strictly in sequence; a body that ends early or
// carries a name that is not UTF-8 stops the decoding with a logged error: what
// was read stays stored (the mode number of each record read becomes the active
// index, as the complete download's last byte would), nothing after it
// changes, no mode is selected and "kite-topic-download-failed"
// kDownloadIncomplete is published instead of the announcements.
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

    // Gets a download read for a check of the device: the whole set, or none
    // when the body is broken. The store is not touched and nothing is announced.
    using Interceptor = std::function<void(std::optional<DeviceParameterSet>)>;

    // The next download goes to handler instead of the store (once).
    static void interceptNext(Interceptor handler);
    static void stopIntercepting();
    static bool intercepting() { return static_cast<bool>(_interceptor); }

    // A download frame arrived with a wrong checksum: a check of the device
    // gets none; otherwise "kite-topic-download-failed" kDownloadDamaged is
    // published (the home screen says so and closes the link).
    static void reportDamaged();

    explicit LoadMessage(Bytes frame) : MessageV2(kCode, std::move(frame)) {}

    void receive() override;
    std::string_view name() const override { return "LoadMessage"; }

private:
    // Reads the body over set, field by field, up to the first fault.
    static bool decode(ByteReader& reader, DeviceParameterSet& set);
    static bool decodeHeader(ByteReader& reader, DeviceParameterSet& set);

    static inline Interceptor _interceptor;
};

} // namespace korvell
