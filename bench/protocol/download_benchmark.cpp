// Receiving a complete protocol-2 parameter download (18495-byte body) in the
// 20-byte notifications the link delivers, and decoding it into the store.

#include "core/protocol/byte_writer.h"
#include "core/protocol/v1/message.h"
#include "core/protocol/v2/device_record.h"
#include "core/protocol/v2/load_message.h"
#include "core/protocol/v2/mode_record.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <thread>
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
    DeviceRecord::encode(body, DeviceParameterSet::storedValues());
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

std::vector<Bytes> notificationsOf(const Bytes& frame)
{
    std::vector<Bytes> notifications;
    for (std::size_t offset = 0; offset < frame.size(); offset += kNotificationSize) {
        const auto end = frame.begin() + static_cast<std::ptrdiff_t>(std::min(frame.size(), offset + kNotificationSize));
        notifications.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(offset), end);
    }
    return notifications;
}

void receiveDownloads(benchmark::State& state, const Bytes& frame, const std::vector<Bytes>& notifications)
{
    ReportApplier::instance().reset();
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
    DataCenter::restoreDefaults();
}

void BM_ReceiveDownloadIn20ByteNotifications(benchmark::State& state)
{
    // Console lines are dropped: the figure is the codec's, not the terminal's.
    const ConsoleSink previous = setConsoleSink([](std::string_view) {});
    const Bytes frame = downloadFrame();
    receiveDownloads(state, frame, notificationsOf(frame));
    setConsoleSink(previous);
}

// Points standard output at another file descriptor while alive; what the
// console buffered is written out before each switch, so nothing is lost and
// the report of the benchmark itself is not redirected.
class RedirectedStdout {
public:
    explicit RedirectedStdout(int target) : _saved(::dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        ::dup2(target, STDOUT_FILENO);
    }
    ~RedirectedStdout()
    {
        std::fflush(stdout);
        ::dup2(_saved, STDOUT_FILENO);
        ::close(_saved);
    }
    RedirectedStdout(const RedirectedStdout&) = delete;
    RedirectedStdout& operator=(const RedirectedStdout&) = delete;

private:
    int _saved;
};

// The program as shipped: console lines go to standard output, here /dev/null.
void BM_ReceiveDownloadConsoleToNull(benchmark::State& state)
{
    const Bytes frame = downloadFrame();
    const std::vector<Bytes> notifications = notificationsOf(frame);
    const int null = ::open("/dev/null", O_WRONLY);
    {
        const RedirectedStdout redirected(null);
        receiveDownloads(state, frame, notifications);
    }
    ::close(null);
}

// The program as shipped with its console piped into another process (a
// reader thread here; its time is not counted, only the writer's).
void BM_ReceiveDownloadConsoleToPipe(benchmark::State& state)
{
    const Bytes frame = downloadFrame();
    const std::vector<Bytes> notifications = notificationsOf(frame);
    int ends[2];
    if (::pipe(ends) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    std::thread reader([fd = ends[0]] {
        char chunk[65536];
        while (::read(fd, chunk, sizeof chunk) > 0) {
        }
    });
    {
        const RedirectedStdout redirected(ends[1]);
        receiveDownloads(state, frame, notifications);
    }
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
}

// The same with --verbose: every per-notification line, without a flush per line.
void BM_ReceiveDownloadVerboseConsoleToPipe(benchmark::State& state)
{
    const bool previous = setConsoleVerbose(true);
    BM_ReceiveDownloadConsoleToPipe(state);
    setConsoleVerbose(previous);
}

BENCHMARK(BM_ReceiveDownloadIn20ByteNotifications)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveDownloadConsoleToNull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveDownloadConsoleToPipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveDownloadVerboseConsoleToPipe)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvell
