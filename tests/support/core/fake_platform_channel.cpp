#include "support/core/fake_platform_channel.h"

#include "core/util/scheduler.h"

#include <algorithm>
#include <utility>

namespace korvell {

void FakePlatformChannel::invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply)
{
    _calls.push_back(Call{method, arguments});
    if (method == "writeValue") {
        const auto deviceId = arguments.find("deviceId");
        const auto value = arguments.find("value");
        const std::string* id = deviceId == arguments.end() ? nullptr : deviceId->second.asString();
        const Bytes* bytes = value == arguments.end() ? nullptr : value->second.asBytes();
        _writes.push_back(Write{id ? *id : std::string(), bytes ? *bytes : Bytes(), Scheduler::current().now()});
        if (_writeCost.count() > 0)
            Scheduler::current().waitUntil(Scheduler::current().preciseNow() + _writeCost);
    }
    if (!onReply)
        return;

    Result result;
    if (const auto failure = _failures.find(method); failure != _failures.end()) {
        result.ok = false;
        result.error = failure->second;
    } else if (method == "isAvailable" && _available) {
        result.value = *_available;
    }
    if (_synchronousReplies)
        onReply(result);
    else
        Scheduler::current().startTimer(std::chrono::milliseconds(0),
                                        [onReply = std::move(onReply), result] { onReply(result); });
}

void FakePlatformChannel::setMessageHandler(MessageHandler handler)
{
    _handler = std::move(handler);
}

void FakePlatformChannel::inject(const ChannelMap& event)
{
    if (_handler)
        _handler(event);
}

void FakePlatformChannel::injectScanResult(const std::string& name, const std::string& deviceId, int rssi)
{
    inject({{"type", "ScanResult"},
            {"name", name},
            {"deviceId", deviceId},
            {"manufacturerData", Bytes{}},
            {"rssi", rssi}});
}

void FakePlatformChannel::injectConnectionState(const std::string& deviceId, const std::string& state)
{
    inject({{"type", "ConnectionState"}, {"deviceId", deviceId}, {"state", state}});
}

void FakePlatformChannel::injectServices(const std::string& deviceId, const std::vector<std::string>& services)
{
    inject({{"ServiceState", "discovered"}, {"deviceId", deviceId}, {"services", ChannelValue::StringList(services)}});
}

void FakePlatformChannel::injectNotifiable(const std::string& characteristic, const std::string& state)
{
    inject({{"type", "Notifiable"}, {"characteristic", characteristic}, {"state", state}});
}

void FakePlatformChannel::injectValue(const std::string& deviceId, const std::string& characteristic,
                                      const Bytes& value)
{
    inject({{"deviceId", deviceId},
            {"characteristicValue", ChannelMap{{"characteristic", characteristic}, {"value", value}}}});
}

void FakePlatformChannel::failMethod(const std::string& method, const std::string& error)
{
    if (error.empty())
        _failures.erase(method);
    else
        _failures[method] = error;
}

std::vector<FakePlatformChannel::Call> FakePlatformChannel::callsTo(const std::string& method) const
{
    std::vector<Call> found;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(found),
                 [&](const Call& call) { return call.method == method; });
    return found;
}

int FakePlatformChannel::callCount(const std::string& method) const
{
    return static_cast<int>(
        std::count_if(_calls.begin(), _calls.end(), [&](const Call& call) { return call.method == method; }));
}

std::vector<std::string> FakePlatformChannel::methodNames() const
{
    std::vector<std::string> names;
    for (const Call& call : _calls)
        names.push_back(call.method);
    return names;
}

Bytes FakePlatformChannel::writtenBytes() const
{
    Bytes all;
    for (const Write& write : _writes)
        all.insert(all.end(), write.bytes.begin(), write.bytes.end());
    return all;
}

void FakePlatformChannel::clearRecords()
{
    _calls.clear();
    _writes.clear();
}

} // namespace korvell
