/*
 * Connects the host's process-wide objects to a simulated DSP and drives both with one manual
 * clock. SetUp() installs the clock, resets the host and listens for password requests;
 * makeDevice() then has to come before connect(), which scans, connects and lets the exchange
 * finish. The comparison helpers read the host's store and the device's state directly, allowing
 * for what protocol version 1 leaves out. TearDown() takes everything apart again, so that no
 * state reaches the next test.
 */
#include "end_to_end_fixture.h"

#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/models/keyed_debouncer.h"
#include "core/models/selection.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v2/import_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/util/local_clock.h"

#include <chrono>

namespace korvell {

namespace {

// The host keeps its state in statics and singletons shared by all tests of the process. This
// therefore runs before and after each test, and starts by cancelling delayed sends that would
// otherwise carry over an old edit.
void resetHost()
{
    KeyedDebouncer::cancelAllPending();
    DataCenter::restoreDefaults();
    Selection::reset();
    MessageCenter::clearBuffer();
    ReportApplier::instance().reset();
    BluetoothLECommunicator::instance().reset();
    Bluetooth::available = false;
    LocalClock::setFixed(std::nullopt);
}

// Version 1 carries no mix data: the host keeps what it had.
ModeModel withHostMixData(ModeModel expected, const ModeModel& host)
{
    expected.mixSources = host.mixSources;
    expected.mixRoute = host.mixRoute;
    expected.mixInputs = host.mixInputs;
    return expected;
}

} // namespace

void EndToEndFixture::SetUp()
{
    // The clock comes first, so that whatever the host schedules from here on runs on test time.
    Scheduler::setCurrent(&clock);
    resetHost();
    Device::instance(); // follows "kite-topic-connection" from now on
    // A payload of 0 means that the device asks for the password. Without a pin the request is
    // recorded but stays unanswered.
    _authenticate = TopicSubscription(topics::kAuthenticate, [this](int payload) {
        authentication.push_back(payload);
        if (payload == 0 && _pin)
            MessageCenter::sendMessage(AuthenticateMessage(*_pin));
    });
}

void EndToEndFixture::TearDown()
{
    // The subscriptions capture this fixture and go first. The platform channel is unset before
    // the object behind it is destroyed, and the clock is removed last, when nothing is left that
    // could need it.
    _import.reset();
    _authenticate.reset();
    resetHost();
    BluetoothLE::setPlatformChannel(nullptr);
    channel.reset();
    Scheduler::setCurrent(nullptr);
}

// The returned reference is valid only as long as this channel exists, that is until TearDown() or
// another call.
VirtualDsp& EndToEndFixture::makeDevice(VirtualDspSettings settings, VirtualDspState state)
{
    channel = std::make_unique<VirtualDspChannel>(std::move(settings), std::move(state));
    BluetoothLE::setPlatformChannel(channel.get());
    return channel->device();
}

void EndToEndFixture::connect(std::optional<int> pin)
{
    // The pin is set before the link comes up, because the request for it arrives while settle()
    // runs below.
    _pin = pin;
    std::vector<ScanResult> found;
    transport().startScan([&found](const ScanResult& result) { found.push_back(result); });
    clock.advance(std::chrono::milliseconds(100));
    // The scan callback writes to a local vector, so scanning and listening both end before this
    // function can return.
    BluetoothLE::stopScan();
    transport().stopListen();
    // A failed assertion leaves only this function, not the calling test, which then goes on
    // without a connection.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, device().settings().deviceName);
    transport().connect(found[0].deviceId);
    settle();
}

void EndToEndFixture::disconnect()
{
    transport().disconnect();
    settle();
}

// Sends slice 0 and then one more slice per acknowledgement, using the count of acknowledgements
// as the next slice number. A lost acknowledgement therefore stops the import. The subscription
// exists before the first send, so no answer can be missed.
void EndToEndFixture::startImport()
{
    _importAcks = 0;
    _import = TopicSubscription(topics::kImport, [this](int) {
        ++_importAcks;
        if (_importAcks < ImportMessage::kSliceCount)
            MessageCenter::sendMessage(ImportMessage(_importAcks, DeviceParameterSet::storedValues()));
    });
    MessageCenter::sendMessage(ImportMessage(0, DeviceParameterSet::storedValues()));
}

void EndToEndFixture::expectStoreMatchesDevice()
{
    const VirtualDspState& state = device().state();
    const VirtualDspSettings& settings = device().settings();
    const bool v1 = settings.protocolVersion == 1;
    for (int mode = 0; mode < kModeCount; ++mode) {
        // The running mode goes out with its working parameters.
        ModeModel expected = mode == state.activeIndex ? state.working : state.modes[mode];
        if (v1)
            expected = withHostMixData(expected, DataCenter::modes[mode]);
        EXPECT_EQ(DataCenter::modes[mode], expected) << "mode " << mode;
    }
    EXPECT_EQ(DataCenter::activeIndex, state.activeIndex);
    expectWorkingSetsMatch();
    EXPECT_EQ(DataCenter::savedModes, state.savedModes);
    EXPECT_EQ(DataCenter::source, state.source);
    EXPECT_EQ(DataCenter::bluetoothSlave, state.bluetoothSlave);
    EXPECT_EQ(DataCenter::mutes, state.mutes);
    EXPECT_EQ(DataCenter::inputNames, state.inputNames);
    EXPECT_EQ(DataCenter::outputNames, state.outputNames);
    // The two versions carry different extras: tests are compared for version 1, masks and reserve
    // flags for version 2.
    if (v1) {
        EXPECT_EQ(DataCenter::tests, settings.tests);
    } else {
        EXPECT_EQ(DataCenter::masks, settings.masks);
        EXPECT_EQ(DataCenter::reserveFlags, state.reserveFlags);
    }
    // Two neighbouring outputs share a limit, so outputs 12 and 13 both use entry 6.
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(DataCenter::eqValidNumbers[output], settings.pairBandLimits[output / 2]) << output;
    EXPECT_EQ(DataCenter::eqBandCount, settings.bandLayout);
    EXPECT_EQ(DataCenter::routingEnabled, settings.routingEnabled);
    EXPECT_EQ(DataCenter::forceLinked, settings.forceLinked);
    EXPECT_EQ(DataCenter::protocolVersion, settings.protocolVersion);
    // The firmware text compared below must not exceed 16 bytes, or the subtraction for its
    // padding would wrap around. "V1.0" gets twelve zero bytes.
    EXPECT_EQ(DataCenter::model, settings.model);
    // The firmware text keeps the padding of its 16-byte field.
    EXPECT_EQ(DataCenter::firmware, settings.firmware + std::string(16 - settings.firmware.size(), '\0'));
    EXPECT_EQ(DataCenter::activatedAt, settings.activatedAt);
    EXPECT_EQ(DataCenter::reserveButtons, settings.reserveButtonNames);
}

// For version 1 the host's own mix data is put into the expected value, which takes those fields
// out of the comparison.
void EndToEndFixture::expectWorkingSetsMatch()
{
    ModeModel expected = device().state().working;
    if (device().settings().protocolVersion == 1)
        expected = withHostMixData(expected, DataCenter::activeMode);
    EXPECT_EQ(DataCenter::activeMode, expected);
}

// Derives a full mode from the seed by plain arithmetic, so the result is repeatable. The seed
// itself is stored in the reserved values, which keeps modes of different seeds unequal. With seed
// 9, output 15 has n = 24 and so volume -25 * (168 % 60) = -1200 and delay 888.
ModeModel distinctMode(int seed)
{
    ModeModel mode;
    for (int output = 0; output < kOutputCount; ++output) {
        const int n = (output + seed) % 50; // keeps every value inside its wire range
        // Volumes, like the gains below, are multiples of 25, because the wire holds quarter
        // decibels and other values would come back rounded.
        mode.volumes[output] = -25 * ((n * 7) % 60);
        mode.delays[output] = (n * 37) % 1000;
        mode.phases[output] = n % 3 == 0 ? 1 : 0;
        mode.crossOvers[output] = CrossOverModel{20 + 10 * n, -6 * (n % 5), 20000 - 300 * n, -12 * (n % 3)};
        for (int band = 0; band < 4; ++band) {
            // Steps of nine keep the four bands of an output apart: n = 24 gives bands 12, 21, 30
            // and 3.
            auto& eq = mode.equalizers[output][(n * 5 + band * 9) % kBandCount];
            eq.valid = 1;
            eq.gain = 25 * (((n + band) % 40) - 20);
            eq.qValue = 10 + (n * band) % 90;
            eq.frequency = 30 + 97 * (n + band);
        }
    }
    mode.reserved = {seed, 1, 2, 3};
    mode.masterVolume = -(seed % 30);
    // The seed moves these single entries around the tables, so swapped rows and columns are
    // noticed: seed 9 sets row 9, output 12.
    mode.highRoute[seed % 16][(seed + 3) % 16] = 45;
    mode.highInputs[(seed + 1) % 16].phase = 1;
    mode.lowRoute[seed % 4][7] = 33;
    mode.lowInputs[(seed + 2) % 4].phase = 1;
    mode.digitRoute[seed % 2][9] = 12;
    mode.digitInputs[(seed + 1) % 2].phase = 1;
    mode.mixSources = {seed % 6, 255, 2, 255, 4, 5};
    mode.mixRoute[2][seed % 16] = 64;
    mode.mixInputs[5].phase = 1;
    mode.noises[seed % 3] = NoiseModel{1, -50 - seed % 40, 1 + seed % 20, true};
    mode.frequencyMix = {1, 20 + seed % 50, 80 - seed % 50};
    return mode;
}

} // namespace korvell
