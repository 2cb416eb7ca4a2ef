#include "ble/platform/qt_scheduler.h"
#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "ble/virtual_dsp/virtual_dsp_demo.h"
#include "core/bus/topic_subscription.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/console_capture.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace korvell {
namespace {

// The demo device as `korvell --virtual-dsp` runs it: on Qt's event loop, with
// real timers, through the whole host stack.
TEST(VirtualDspOnQtTimers, DemoConnectsAndFillsTheStore)
{
    ConsoleCapture console;
    QtScheduler scheduler;
    Scheduler::setCurrent(&scheduler);
    DataCenter::restoreDefaults();
    MessageCenter::clearBuffer();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    Device::instance();

    VirtualDspSettings settings = VirtualDspDemo::settings();
    settings.notificationInterval = std::chrono::milliseconds(1);
    settings.eventDelay = std::chrono::milliseconds(0);
    VirtualDspChannel channel(settings, VirtualDspDemo::state());
    BluetoothLE::setPlatformChannel(&channel);

    QEventLoop loop;
    TopicSubscription ready(topics::kConnection, [&loop](int payload) {
        if (payload == 3)
            loop.quit();
    });
    // A guard against a hang, not a measurement: the loop normally ends far sooner.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    BluetoothLECommunicator::instance().connect(settings.deviceId);
    loop.exec();

    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(DataCenter::modes[0], VirtualDspDemo::state().modes[0]);
    EXPECT_EQ(DataCenter::outputNames, VirtualDspDemo::state().outputNames);
    EXPECT_EQ(DataCenter::model, "KV-DSP16");

    KeyedDebouncer::cancelAllPending();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    BluetoothLE::setPlatformChannel(nullptr);
    MessageCenter::clearBuffer();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
}


// A stream of pauses reuses its timers instead of making one per pause.
TEST(QtSchedulerTimers, FiredAndCancelledTimersAreReused)
{
    QtScheduler scheduler;
    QEventLoop loop;
    int fired = 0;
    std::function<void()> next = [&] {
        if (++fired == 300) {
            loop.quit();
            return;
        }
        scheduler.cancel(scheduler.startTimer(std::chrono::milliseconds(50), [] {}));
        scheduler.startTimer(std::chrono::milliseconds(0), next);
    };
    scheduler.startTimer(std::chrono::milliseconds(0), next);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, 300);
    EXPECT_LE(scheduler.timerCount(), 2u);
}

// A timer for a microsecond never fires before it, however it is cut into the
// event loop's whole milliseconds, and a cancelled one never fires; waitUntil
// returns only once the time is reached.
TEST(QtSchedulerTimers, TimerAtAMicrosecondNeverFiresEarly)
{
    QtScheduler scheduler;
    QEventLoop loop;
    std::vector<std::pair<std::chrono::microseconds, std::chrono::microseconds>> fired; // (asked, at)
    const auto base = scheduler.preciseNow();
    for (const long long offset : {300, 1000, 2500, 9990, 10000, 12345}) {
        const auto at = base + std::chrono::microseconds(offset);
        scheduler.startTimerAt(at, [&, at] { fired.emplace_back(at, scheduler.preciseNow()); });
    }
    bool cancelledFired = false;
    scheduler.cancel(scheduler.startTimerAt(base + std::chrono::milliseconds(5), [&] { cancelledFired = true; }));
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(fired.size(), 6u);
    for (const auto& [asked, at] : fired)
        EXPECT_GE(at, asked);
    EXPECT_FALSE(cancelledFired);

    const auto target = scheduler.preciseNow() + std::chrono::microseconds(700);
    scheduler.waitUntil(target);
    EXPECT_GE(scheduler.preciseNow(), target);
}

} // namespace
} // namespace korvell
