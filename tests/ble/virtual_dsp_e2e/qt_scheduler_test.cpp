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
#include "core/store/data_center.h"
#include "core/util/console_capture.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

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

    EXPECT_TRUE(DataCenter::initialized);
    EXPECT_EQ(DataCenter::modes[0], VirtualDspDemo::state().modes[0]);
    EXPECT_EQ(DataCenter::outputNames, VirtualDspDemo::state().outputNames);
    EXPECT_EQ(DataCenter::model, "KV-DSP16");

    KeyedDebouncer::cancelAllPending();
    BluetoothLECommunicator::instance().reset();
    BluetoothLE::setPlatformChannel(nullptr);
    MessageCenter::clearBuffer();
    DataCenter::restoreDefaults();
    Scheduler::setCurrent(nullptr);
}

} // namespace
} // namespace korvell
