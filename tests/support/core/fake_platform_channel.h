#pragma once

#include "core/link/platform_channel.h"
#include "core/util/bytes.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvell {

// A BLE platform for tests: records every method call with its argument map and
// every piece written with "writeValue" (with the scheduler time it was written
// at), delivers events that the test injects, and answers calls. Replies go
// through Scheduler::current() (a 0 ms timer, as a real backend answers later)
// unless synchronous replies are asked for.
class FakePlatformChannel : public PlatformChannel {
public:
    struct Call {
        std::string method;
        ChannelMap arguments;
    };
    struct Write {
        std::string deviceId;
        Bytes bytes;
        std::chrono::milliseconds at;
    };

    void invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply) override;
    void setMessageHandler(MessageHandler handler) override;

    // Delivers an event map to the registered receiver right away.
    void inject(const ChannelMap& event);
    void injectScanResult(const std::string& name, const std::string& deviceId, int rssi = -60);
    void injectConnectionState(const std::string& deviceId, const std::string& state);
    void injectServices(const std::string& deviceId, const std::vector<std::string>& services);
    void injectNotifiable(const std::string& characteristic, const std::string& state);
    void injectValue(const std::string& deviceId, const std::string& characteristic, const Bytes& value);

    // The answer to "isAvailable": a flag, or none (no answer value at all).
    void setAvailable(std::optional<bool> available) { _available = available; }
    // Makes every later call of method fail with error; an empty error lets it succeed again.
    void failMethod(const std::string& method, const std::string& error);
    // Every later "writeValue" takes this long (the scheduler's clock waits it out),
    // as a slow platform call or a busy machine would.
    void setWriteCost(std::chrono::milliseconds cost) { _writeCost = cost; }
    // true: replies are delivered inside invokeMethod; false (default): through the scheduler.
    void setSynchronousReplies(bool synchronous) { _synchronousReplies = synchronous; }

    const std::vector<Call>& calls() const { return _calls; }
    std::vector<Call> callsTo(const std::string& method) const;
    int callCount(const std::string& method) const;
    // The method names in call order.
    std::vector<std::string> methodNames() const;
    const std::vector<Write>& writes() const { return _writes; }
    // Every written byte in write order.
    Bytes writtenBytes() const;
    bool hasMessageHandler() const { return static_cast<bool>(_handler); }
    // Forgets the recorded calls and writes (settings and the receiver stay).
    void clearRecords();

private:
    std::chrono::milliseconds _writeCost{0};
    MessageHandler _handler;
    std::vector<Call> _calls;
    std::vector<Write> _writes;
    std::optional<bool> _available = true;
    std::map<std::string, std::string> _failures;
    bool _synchronousReplies = false;
};

} // namespace korvell
