/*
 * Sets up and clears the process-wide state around a test and drives the fake link for it. SetUp
 * installs the clock and platform before resetting the singletons; connectDevice then plays the
 * platform's events in connection order. Writes progress only as the manual clock advances, which
 * flushWrites does, and splitFrames turns the recorded pieces back into frames for sentCodes.
 */
#include "support/core/host_fixture.h"

#include "core/link/bluetooth_le.h"
#include "core/models/bluetooth.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/selection.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/local_clock.h"

namespace korvell {

namespace {
// Runs both before and after a test, so state left by code outside this fixture does not leak in,
// and this test's state does not leak out.
void resetProcessState()
{
    DataCenter::restoreDefaults();
    Selection::reset();
    MessageCenter::clearBuffer();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    Bluetooth::available = false;
    LocalClock::setFixed(std::nullopt);
    // Editor timers of a test must not outlive its clock and block their keys.
    KeyedDebouncer::cancelAllPending();
}
} // namespace

void HostFixture::SetUp()
{
    Scheduler::setCurrent(&clock);
    BluetoothLE::setPlatformChannel(&platform);
    resetProcessState();
}

void HostFixture::TearDown()
{
    // Reset while the clock and platform are still installed, then clear both pointers: they refer
    // to members that die with the fixture.
    resetProcessState();
    BluetoothLE::setPlatformChannel(nullptr);
    Scheduler::setCurrent(nullptr);
}

void HostFixture::connectDevice(const std::string& deviceId, bool keepTraffic)
{
    transport().connect(deviceId);
    platform.injectConnectionState(deviceId, BlueConnectionState::connected);
    platform.injectServices(deviceId, {BluetoothLE::kServiceUuid});
    platform.injectNotifiable(BluetoothLE::kNotifyCharacteristic, true);
    flushWrites();
    if (!keepTraffic)
        platform.clearRecords();
}

std::vector<int> HostFixture::sentCodes()
{
    // Lets pending editor timers fire first, as they may queue the very frames that flushWrites
    // then writes out.
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    std::vector<int> codes;
    for (const Bytes& frame : writtenFrames())
        codes.push_back(frame.at(1));
    platform.clearRecords();
    return codes;
}

void HostFixture::flushWrites()
{
    // Replies of the fake come on 0 ms timers; each piece is followed by a pause.
    clock.advance(std::chrono::milliseconds(0));
    // The step limit ends the loop if the transport never becomes idle, so a test fails on its
    // expectations instead of hanging.
    for (int step = 0; step < 100000 && (transport().sending() || transport().queuedCount() > 0); ++step)
        clock.advance(BluetoothLECommunicator::kPiecePause);
}

std::vector<Bytes> HostFixture::splitFrames(const Bytes& stream)
{
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t left = stream.size() - at;
        std::size_t length = left;
        const std::uint8_t start = stream[at];
        // The length needs three bytes. EE xx 05 gives 5 + 4 = 9 bytes; FA 01 02 gives 258 + 4 =
        // 262.
        if ((start == 0xEE || start == 0xEF) && left >= 3)
            length = std::size_t{stream[at + 2]} + 4;
        else if (start == 0xFA && left >= 3)
            length = (std::size_t{stream[at + 1]} << 8 | stream[at + 2]) + 4;
        // Clamps a cut frame to what is left. The length stays at least 1, so the loop ends.
        length = std::min(length, left);
        frames.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                            stream.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return frames;
}

} // namespace korvell
