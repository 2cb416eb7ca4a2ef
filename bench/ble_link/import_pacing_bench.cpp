// A whole import (eight slices, each acknowledged before the next is sent) from
// the host stack into the virtual DSP, on Qt's event loop and timers, as the
// program runs it. The pieces must be at least the pause apart; the figure is
// how close the import comes to the pacing limit (pieces x 10 ms).

#include "ble/platform/qt_scheduler.h"
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/platform_channel.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/protocol/v2/import_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace korvell {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Stands between the host and the virtual DSP and notes when each piece's write starts.
class TimedChannel : public PlatformChannel {
public:
    // Only a reference is kept, so the wrapped channel must outlive this one; the benchmark
    // declares the device first for that reason.
    explicit TimedChannel(PlatformChannel& inner) : _inner(inner) {}
    void isAvailable(AvailabilityHandler onAnswer) override { _inner.isAvailable(std::move(onAnswer)); }
    void startScan(ReplyHandler onReply) override { _inner.startScan(std::move(onReply)); }
    void stopScan(ReplyHandler onReply) override { _inner.stopScan(std::move(onReply)); }
    void connect(const std::string& deviceId, ReplyHandler onReply) override
    {
        _inner.connect(deviceId, std::move(onReply));
    }
    void disconnect(const std::string& deviceId, ReplyHandler onReply) override
    {
        _inner.disconnect(deviceId, std::move(onReply));
    }
    void discoverServices(const std::string& deviceId, ReplyHandler onReply) override
    {
        _inner.discoverServices(deviceId, std::move(onReply));
    }
    void setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply) override
    {
        _inner.setNotifiable(target, mode, std::move(onReply));
    }
    void writeValue(const Characteristic& target, const Bytes& value, WriteMode mode, ReplyHandler onReply) override
    {
        // Stamped before the call is passed on, so the time the device spends on the write does
        // not shift the stamp. The steady clock does not jump when the system time is set, so the
        // gaps can be subtracted directly.
        writes.push_back(std::chrono::steady_clock::now());
        _inner.writeValue(target, value, mode, std::move(onReply));
    }
    // The listener goes straight to the inner channel, so notifications from the device reach the
    // host without passing through here.
    void setListener(PlatformChannelListener* listener) override { _inner.setListener(listener); }

    std::vector<std::chrono::steady_clock::time_point> writes;

private:
    PlatformChannel& _inner;
};

void BM_ImportAgainstThePacingLimit(benchmark::State& state)
{
    // A local object whose address becomes the current scheduler, so that pointer must be cleared
    // again before this function returns.
    QtScheduler scheduler;
    Scheduler::setCurrent(&scheduler);
    DataCenter::restoreDefaults();
    MessageCenter::clearBuffer();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    Device::instance();

    // The device answers at once: what is measured is the host's pacing.
    VirtualDspSettings settings = VirtualDspDemo::settings();
    settings.notificationInterval = milliseconds(1);
    settings.eventDelay = milliseconds(0);
    VirtualDspChannel device(settings, VirtualDspDemo::state());
    TimedChannel channel(device);
    BluetoothLE::setPlatformChannel(&channel);
    std::vector<std::chrono::steady_clock::time_point>& writes = channel.writes;
    // The console's lines are composed as shipped but dropped.
    const ConsoleSink previous = setConsoleSink([](std::string_view) {});

    {
        // Connecting is asynchronous, so a local event loop runs until the connection topic
        // reports 3 or 20 seconds have passed. The timer has the loop as its context and dies with
        // it, and the subscription is destroyed before the loop it refers to.
        QEventLoop loop;
        TopicSubscription ready(topics::kConnection, [&loop](int payload) {
            if (payload == 3)
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        BluetoothLECommunicator::instance().connect(settings.deviceId);
        loop.exec();
    }
    // After an error is set here the loop over the state runs no iteration, but control still
    // reaches the clean-up at the end.
    if (!DataCenter::downloaded)
        state.SkipWithError("the virtual DSP did not connect");

    double ratio = 0;
    double shortestGap = 0;
    std::size_t pieces = 0;
    for (auto _ : state) {
        // Drops the writes made while connecting, and those of an earlier iteration, so that only
        // the import's pieces are counted.
        writes.clear();
        QEventLoop loop;
        int acknowledged = 0;
        // Each acknowledgement triggers the next slice. Slice 0 is sent below; with eight slices,
        // acknowledgements 1 to 7 send slices 1 to 7 and the eighth ends the loop.
        TopicSubscription acks(topics::kImport, [&](int) {
            ++acknowledged;
            if (acknowledged < ImportMessage::kSliceCount)
                MessageCenter::sendMessage(ImportMessage(acknowledged, DeviceParameterSet::storedValues()));
            else
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        MessageCenter::sendMessage(ImportMessage(0, DeviceParameterSet::storedValues()));
        loop.exec();
        // Reached with too few acknowledgements when the 60-second timer ended the loop. At least
        // two writes are needed for a gap to exist; leaving by break keeps the clean-up below.
        if (acknowledged != ImportMessage::kSliceCount || writes.size() < 2) {
            state.SkipWithError("the import did not finish");
            break;
        }
        // From the first piece to the end of the last one's pause.
        const auto wall = std::chrono::duration_cast<microseconds>(writes.back() - writes.front()) +
                          microseconds(BluetoothLECommunicator::kPiecePause);
        const auto limit = static_cast<long long>(writes.size()) * microseconds(BluetoothLECommunicator::kPiecePause);
        ratio = double(wall.count()) / double(limit.count());
        // The whole time is a valid starting value for the minimum, since no single gap can exceed
        // the sum of them all.
        microseconds gap = wall;
        for (std::size_t i = 1; i < writes.size(); ++i)
            gap = std::min(gap, std::chrono::duration_cast<microseconds>(writes[i] - writes[i - 1]));
        shortestGap = double(gap.count());
        long long lateGaps = 0;
        double lateMs = 0;
        for (std::size_t i = 1; i < writes.size(); ++i) {
            const auto g = std::chrono::duration_cast<microseconds>(writes[i] - writes[i - 1]);
            // A gap may run 0.2 ms over before it counts as late, but then its full excess over 10
            // ms is added: 12500 us adds one late gap and 2.5 ms, while 10150 us adds nothing.
            if (g > microseconds(10200)) {
                ++lateGaps;
                lateMs += double((g - microseconds(10000)).count()) / 1000.0;
            }
        }
        // Opening the stream truncates the file, so after several repetitions it holds the gaps of
        // the last one, in microseconds.
        if (const char* dump = std::getenv("KORVELL_PACING_DUMP")) {
            std::ofstream out(dump);
            for (std::size_t i = 1; i < writes.size(); ++i)
                out << std::chrono::duration_cast<microseconds>(writes[i] - writes[i - 1]).count() << '\n';
        }
        state.counters["gaps_over_10_2ms"] = double(lateGaps);
        state.counters["time_lost_in_them_ms"] = lateMs;
        pieces = writes.size();
        // Manual time is given in seconds. It covers the first write to the end of the last pause,
        // leaving out the set-up and the evaluation above.
        state.SetIterationTime(double(wall.count()) / 1e6);
    }
    state.counters["pieces"] = double(pieces);
    state.counters["wall_over_limit"] = ratio;
    state.counters["shortest_gap_us"] = shortestGap;

    // Everything global that points to a local is detached before the locals are destroyed. The
    // scheduler goes last, so the cancelling and resetting before it still run with one in place.
    setConsoleSink(previous);
    KeyedDebouncer::cancelAllPending();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    BluetoothLE::setPlatformChannel(nullptr);
    MessageCenter::clearBuffer();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
}
// One iteration is a whole import; the three repetitions show how much the timing varies between
// runs.
BENCHMARK(BM_ImportAgainstThePacingLimit)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvell

int main(int argc, char** argv)
{
    // Qt's event loops and timers need an application object, so it must exist before the
    // benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
