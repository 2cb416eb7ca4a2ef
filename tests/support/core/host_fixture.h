#pragma once

#include "core/link/bluetooth_le_communicator.h"
#include "core/util/bytes.h"
#include "core/util/manual_clock.h"
#include "support/core/fake_platform_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell {

// A host with a fake DSP link on a manual clock: installs the clock and the fake
// platform, and starts and ends every test with the store at its defaults, an
// empty receive buffer, an idle transport and Bluetooth not yet known available.
class HostFixture : public ::testing::Test {
protected:
    static constexpr char kDeviceId[] = "C0:FF:EE:00:00:01";

    void SetUp() override;
    void TearDown() override;

    BluetoothLECommunicator& transport() { return BluetoothLECommunicator::instance(); }

    // Brings the fake device through connect -> services -> indications ready, so
    // frames reach the wire, and writes out whatever that sent (the greeting of
    // Device, when it exists). Then forgets the recorded traffic unless asked to
    // keep it, so a test sees only its own.
    void connectDevice(const std::string& deviceId = kDeviceId, bool keepTraffic = false);
    // Advances the clock until the transport has written every queued frame.
    void flushWrites();
    // The frames written so far, reassembled from the pieces.
    std::vector<Bytes> writtenFrames() const { return splitFrames(platform.writtenBytes()); }
    // The codes (second byte) of the frames written once every pending editor
    // timer has fired; the recorded traffic is forgotten after.
    std::vector<int> sentCodes();

    ManualClock clock;
    FakePlatformChannel platform;

public:
    // Cuts a byte stream into frames by start byte and length (0xEE/0xEF: 4 +
    // length byte; 0xFA: 4 + 16-bit body length). Bytes that start no frame, or
    // a frame cut short, come out as one last chunk so nothing is hidden.
    static std::vector<Bytes> splitFrames(const Bytes& stream);
};

} // namespace korvell
