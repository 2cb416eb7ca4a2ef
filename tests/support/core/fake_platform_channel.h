#pragma once

#include "core/link/platform_channel.h"
#include "core/util/bytes.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvell {

// The operations of the platform channel, as the fake records them.
enum class PlatformMethod {
    isAvailable,
    startScan,
    stopScan,
    connect,
    disconnect,
    discoverServices,
    setNotifiable,
    writeValue,
};

// A BLE platform for tests: records every call with its arguments and every
// piece written with writeValue (with the scheduler time it was written at),
// delivers events that the test injects, and answers calls. Replies go through
// Scheduler::current() (a 0 ms timer, as a real backend answers later) unless
// synchronous replies are asked for.
class FakePlatformChannel : public PlatformChannel {
public:
    struct Call {
        explicit Call(PlatformMethod method, std::string deviceId = {}, std::string service = {},
                      std::string characteristic = {})
            : method(method), deviceId(std::move(deviceId)), service(std::move(service)),
              characteristic(std::move(characteristic))
        {
        }

        PlatformMethod method;
        std::string deviceId; // empty for calls on no device
        std::string service;  // for setNotifiable and writeValue
        std::string characteristic;
        NotifyMode notifyMode = NotifyMode::indication;
        WriteMode writeMode = WriteMode::withoutResponse;
    };
    struct Write {
        std::string deviceId;
        Bytes bytes;
        std::chrono::milliseconds at;
    };

    void isAvailable(AvailabilityHandler onAnswer) override;
    void startScan(ReplyHandler onReply) override;
    void stopScan(ReplyHandler onReply) override;
    void connect(const std::string& deviceId, ReplyHandler onReply) override;
    void disconnect(const std::string& deviceId, ReplyHandler onReply) override;
    void discoverServices(const std::string& deviceId, ReplyHandler onReply) override;
    void setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply) override;
    void writeValue(const Characteristic& target, const Bytes& value, WriteMode mode, ReplyHandler onReply) override;
    void setListener(PlatformChannelListener* listener) override { _listener = listener; }

    // Deliver an event to the listener right away.
    void injectScanResult(const std::string& name, const std::string& deviceId, int rssi = -60);
    void injectConnectionState(const std::string& deviceId, BlueConnectionState state);
    void injectServices(const std::string& deviceId, const std::vector<std::string>& services);
    void injectNotifiable(const std::string& characteristic, bool ready);
    void injectValue(const std::string& deviceId, const std::string& characteristic, const Bytes& value);
    void injectMtu(int mtu);

    // The answer to isAvailable.
    void setAvailable(bool available) { _available = available; }
    // Makes every later call of method fail with error; an empty error lets it succeed again.
    void failMethod(PlatformMethod method, const std::string& error);
    // Every later writeValue takes this long (the scheduler's clock waits it out),
    // as a slow platform call or a busy machine would.
    void setWriteCost(std::chrono::milliseconds cost) { _writeCost = cost; }
    // true: replies are delivered inside the call; false (default): through the scheduler.
    void setSynchronousReplies(bool synchronous) { _synchronousReplies = synchronous; }

    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> callsTo(PlatformMethod method) const;
    int callCount(PlatformMethod method) const;
    // The methods in call order.
    std::vector<PlatformMethod> methods() const;
    const std::vector<Write>& writes() const { return _writes; }
    // Every written byte in write order.
    Bytes writtenBytes() const;
    bool hasListener() const { return _listener != nullptr; }
    // Forgets the recorded calls and writes (settings and the listener stay).
    void clearRecords();

private:
    // Records the call and answers it: with the failure set for its method, or ok.
    void _answer(Call call, ReplyHandler onReply);
    void _reply(PlatformMethod method, ReplyHandler onReply);
    // The failure set for method, if any.
    std::optional<std::string> _failureOf(PlatformMethod method) const;
    void _deliver(std::function<void()> reply);

    std::chrono::milliseconds _writeCost{0};
    PlatformChannelListener* _listener = nullptr;
    std::vector<Call> _calls;
    std::vector<Write> _writes;
    bool _available = true;
    std::map<PlatformMethod, std::string> _failures;
    bool _synchronousReplies = false;
};

} // namespace korvell
