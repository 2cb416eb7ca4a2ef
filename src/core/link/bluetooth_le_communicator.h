#pragma once

#include "core/link/blue_connection_state.h"
#include "core/link/communicator.h"
#include "core/link/scan_result.h"
#include "core/util/bytes.h"
#include "core/util/scheduler.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace korvell {

// The BLE transport: drives the connection sequence through BluetoothLE,
// announces each step on "kite-topic-connection", writes queued frames to the
// DSP in pieces of at most 20 bytes at least 10 ms apart (never interleaving two
// frames), and hands every notification of the DSP to MessageCenter::onReceive.
// One instance, made on first use, which becomes Communicator::current().
// UI thread only; each piece is written by a scheduler timer set for the end of
// the previous one's pause, so the event loop keeps running while a frame goes out.
class BluetoothLECommunicator : public Communicator {
public:
    static constexpr std::size_t kPieceSize = 20;
    static constexpr std::chrono::milliseconds kPiecePause{10};

    static BluetoothLECommunicator& instance();

    // Remembers deviceId as the device of the link and asks the platform to connect.
    void connect(const std::string& deviceId);
    // Asks the platform to drop the link to the remembered device, if any; the
    // device stays remembered until the link reports "disconnected".
    void disconnect();
    // Listens to the scan results (ending any earlier listening) and starts a scan.
    void startScan(std::function<void(const ScanResult&)> onResult);
    // Stops delivering scan results; the platform scan is stopped by the caller.
    void stopListen();

    // Queues the frame when a device is connected or being connected, otherwise
    // drops it. Always true: a frame is never refused.
    bool sendData(const Bytes& frame, bool secret) override;

    const std::optional<std::string>& deviceId() const { return _deviceId; }
    bool sending() const { return _sending; }
    std::size_t queuedCount() const { return _queue.size(); }
    bool listening() const { return _scanSubscription.active(); }

    // Back to idle with an empty queue, no remembered device and no scan listener;
    // registers its handlers with BluetoothLE and itself as the current transport
    // again (tests, between cases).
    void reset();

private:
    struct Frame {
        Bytes bytes;
        bool secret = false;
    };

    BluetoothLECommunicator();
    void _registerHandlers();

    void send();
    // The next piece (or the end of the last one's pause) at that moment.
    void _schedulePiece(std::chrono::microseconds at);
    void _paceTick();
    // What remains of the pause after the last piece (0 or less: none).
    std::chrono::microseconds _pauseLeft() const;
    void _writePiece();
    // The queue is empty and the last piece's pause is over: the pacing stops.
    void _finishFrames();
    // Ends the frame being written and drops the queue: the link it was meant for is gone.
    void _abandonFrames();

    void _handleConnectionChange(const std::string& deviceId, BlueConnectionState state);
    void _handleServiceDiscovery(const std::string& deviceId, const std::string& service);
    void _handleNotifiableChange(const std::string& characteristic, bool ready);
    void _handleValueChange(const std::string& deviceId, const std::string& characteristic, const Bytes& value);

    static inline BluetoothLECommunicator* _instance = nullptr;

    std::optional<std::string> _deviceId;
    Subscription _scanSubscription;
    bool _sending = false;
    std::deque<Frame> _queue;
    Frame _frame;            // the frame being written while _sending
    std::size_t _offset = 0; // of its next piece
    // The timer of the next piece, or of the pause after the last one.
    Scheduler::TimerId _pace = Scheduler::kNoTimer;
    // Bumped whenever the write chain is abandoned, so a pacing timer that still
    // fires (on a scheduler that can no longer cancel it) finds itself stale.
    std::uint64_t _writeGeneration = 0;
    struct LastWrite {
        std::uint64_t scheduler; // serial of the scheduler whose clock took it
        std::chrono::microseconds at;
    };
    std::optional<LastWrite> _lastWrite;
};

} // namespace korvell
