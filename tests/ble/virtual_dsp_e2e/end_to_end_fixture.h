#pragma once

#include "ble/virtual_dsp/virtual_dsp_channel.h"
#include "core/bus/topic_subscription.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/util/console_capture.h"
#include "core/util/manual_clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace korvell {

// The real host stack (BluetoothLE facade, transport, MessageCenter and the
// messages, Device, the editors and the store) against a virtual DSP behind
// the platform channel, on a manual clock. Nothing goes around the wire.
class EndToEndFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    VirtualDsp& makeDevice(VirtualDspSettings settings = {}, VirtualDspState state = {});
    VirtualDsp& device() { return channel->device(); }
    BluetoothLECommunicator& transport() { return BluetoothLECommunicator::instance(); }

    // What the device dialog does: scans, picks the virtual DSP, connects and,
    // when the DSP asks, answers with pin (no answer without one). Runs until
    // every timer has fired.
    void connect(std::optional<int> pin = std::nullopt);
    // Drops the link from the host side, as the device dialog does after a
    // wrong password, and lets it settle.
    void disconnect();
    void settle() { clock.runUntilIdle(); }
    // From now on the host no longer answers the DSP's password request itself.
    void forgetPin() { _pin.reset(); }

    // Imports the store into the device as the IMPORT command and its dialog
    // do: slice 0 at once, slice n after the n-th acknowledgement.
    void startImport();
    int importAcks() const { return _importAcks; }

    // The store holds exactly what the device holds (after a download).
    void expectStoreMatchesDevice();
    // The host's working set equals the device's.
    void expectWorkingSetsMatch();

    ConsoleCapture console;
    ManualClock clock;
    std::unique_ptr<VirtualDspChannel> channel;
    std::vector<int> authentication; // "kite-topic-authenticate" payloads

private:
    TopicSubscription _authenticate;
    TopicSubscription _import;
    std::optional<int> _pin;
    int _importAcks = 0;
};

// A mode set the wire carries exactly (whole 0.25 dB steps), different in every
// area from the defaults; seed makes the sets of different modes differ.
ModeModel distinctMode(int seed);

} // namespace korvell
