// Receiving a complete protocol-2 parameter download (18495-byte body) in the
// 20-byte notifications the link delivers, and decoding it into the store.

#include "core/protocol/byte_writer.h"
#include "core/protocol/message/message.h"
#include "core/protocol/message2/device_record.h"
#include "core/protocol/message2/load_message.h"
#include "core/protocol/message2/mode_record.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

namespace korvell {
namespace {

constexpr int kProtocolVersion = 2;
constexpr std::size_t kNotificationSize = 20;

// A download frame whose modes differ in every value the store can hold.
Bytes downloadFrame()
{
    DataCenter::restoreDefaults();
    for (int k = 0; k < kModeCount; ++k) {
        ModeModel& mode = DataCenter::modes[k];
        for (int o = 0; o < kOutputCount; ++o) {
            mode.volumes[o] = (o - k) * 25;
            mode.delays[o] = 10 * o + k;
            for (int b = 0; b < kBandCount; ++b) {
                mode.equalizers[o][b].gain = ((b + o + k) % 40 - 20) * 25;
                mode.equalizers[o][b].valid = (b + k) % 3 == 0;
            }
        }
    }
    DataCenter::outputNames[3] = "Sub";

    ByteWriter body(LoadMessage::bodySize(kProtocolVersion));
    body.byte(LoadMessage::kCode);
    body.byte(kProtocolVersion);
    body.zeros(LoadMessage::kMasks - LoadMessage::kFlags);
    for (int i = 0; i < kMaskCount; ++i)
        body.u16(0xFFFF);
    body.byte(0);
    body.zeros(LoadMessage::kModeRecords - LoadMessage::kPairLimits);
    for (int k = 0; k < kModeCount; ++k)
        ModeRecord::encode(body, DataCenter::modes[k], k, kProtocolVersion);
    DeviceRecord::encode(body);
    body.byte(0); // reserve buttons
    body.byte(2); // active mode
    if (body.size() != LoadMessage::bodySize(kProtocolVersion))
        throw std::logic_error("download body has the wrong size");

    const Bytes& payload = body.result();
    const std::size_t bodyLength = payload.size() + 1;
    Bytes frame{0xFA, static_cast<std::uint8_t>(bodyLength >> 8), static_cast<std::uint8_t>(bodyLength & 0xFF)};
    frame.push_back(Message::checksum(frame));
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(Message::checksum(payload));
    DataCenter::restoreDefaults();
    return frame;
}

void BM_ReceiveDownloadIn20ByteNotifications(benchmark::State& state)
{
    // Console lines are dropped: the figure is the codec's, not the terminal's.
    const ConsoleSink previous = setConsoleSink([](std::string_view) {});
    const Bytes frame = downloadFrame();
    std::vector<Bytes> notifications;
    for (std::size_t offset = 0; offset < frame.size(); offset += kNotificationSize) {
        const auto end = frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), offset + kNotificationSize));
        notifications.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(offset), end);
    }

    for (auto _ : state) {
        DataCenter::activeIndex = 0;
        for (const Bytes& notification : notifications)
            MessageCenter::onReceive(notification);
        if (DataCenter::activeIndex != 2 || MessageCenter::bufferedSize() != 0)
            state.SkipWithError("the download was not decoded");
        benchmark::DoNotOptimize(DataCenter::activeMode);
    }
    state.counters["notifications"] = static_cast<double>(notifications.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
    setConsoleSink(previous);
    DataCenter::restoreDefaults();
}

BENCHMARK(BM_ReceiveDownloadIn20ByteNotifications)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvell
