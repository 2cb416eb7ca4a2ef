#pragma once

#include "ble/virtual_dsp/virtual_dsp_state.h"
#include "core/store/limits.h"
#include "core/util/local_date_time.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace korvell {

// Everything that makes one virtual DSP what it is: identity, capabilities,
// access, link pacing and the faults a test wants it to show. Set by tests and
// by the demo start before the device is made.
struct VirtualDspSettings {
    // Faults for tests; each fires once and is then cleared.
    struct Faults {
        // The link drops after this many bytes of the next download frame have been sent.
        std::optional<std::size_t> dropLinkAfterDownloadBytes;
        // This byte of the next download frame is sent inverted (a transmission error).
        std::optional<std::size_t> corruptDownloadByte;
        // The body of the next download ends after this many bytes, framed with
        // a length and checksum that match: a device that sends less than its
        // layout needs.
        std::optional<std::size_t> shortenDownloadBody;
        // The n-th import acknowledgement of a connection (1 = the first) is not sent.
        std::optional<int> withholdAck;
        // Applied to the device's values just before its next download is
        // encoded: a value changed behind the host's back, as another console
        // or a lost command would leave it.
        std::function<void(VirtualDspState&)> changeBeforeDownload;
    };

    // Scan list entry.
    std::string deviceName = "KORVELL Virtual DSP";
    std::string deviceId = "00:00:5E:00:53:D5";
    // Signal strength of the advertisements in dBm. With an interval, the
    // device advertises again that often while a scan runs, a few dB either
    // side; without one (zero) it advertises once per scan.
    int rssi = -48;
    std::chrono::milliseconds advertisingInterval{0};

    // Identity: protocol version 1 selects the shorter download; model (10 bytes)
    // and firmware (16 bytes) are sent one character per byte.
    int protocolVersion = 2;
    std::string model = "KV-DSP16";
    std::string firmware = "V2.4.1";
    std::optional<LocalDateTime> activatedAt;

    // Access: the six-digit connect password, asked for only when required.
    bool passwordRequired = false;
    int password = 0;

    // Capabilities reported in the download.
    std::array<std::string, kReserveButtonCount> reserveButtonNames{}; // UTF-8, at most 20 bytes; "" = absent
    bool routingEnabled = true;
    bool forceLinked = false;
    int bandLayout = 36; // 31 hides bands 1, 8, 15, 29 and 30
    std::array<int, kMaskCount> masks{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535};
    std::array<int, kOutputCount> tests{}; // sent in place of the masks by protocol version 1
    std::array<int, kOutputCount / 2> pairBandLimits{36, 36, 36, 36, 36, 36, 36, 36};

    // Link pacing: the size of one notification, the pause between two, and the
    // delay of the link's events and replies.
    std::size_t notificationSize = 180;
    std::chrono::milliseconds notificationInterval{15};
    std::chrono::milliseconds eventDelay{5};

    Faults faults;
};

} // namespace korvell
