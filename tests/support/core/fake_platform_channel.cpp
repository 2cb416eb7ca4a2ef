/*
 * Stands in for a BLE platform by logging requests and answering them from a map of failures.
 * Simple requests go through _answer, which logs and then replies; isAvailable builds its own
 * reply because its handler takes a second argument, and writeValue also logs the bytes and may
 * spend clock time first. Replies end in _deliver, which runs the handler at once or queues it on
 * the current scheduler. The inject methods bypass all this and call the listener directly.
 */
#include "support/core/fake_platform_channel.h"

#include "core/util/scheduler.h"

#include <algorithm>
#include <utility>

namespace korvell {

void FakePlatformChannel::isAvailable(AvailabilityHandler onAnswer)
{
    // Logged before the handler check, so a call made without a handler still counts.
    _calls.push_back(Call{PlatformMethod::isAvailable});
    if (!onAnswer)
        return;
    // The answer is fixed here, not at delivery: failMethod or setAvailable called while the reply
    // is queued does not change it. A failure also forces available to false, whatever
    // setAvailable said.
    const std::optional<std::string> failure = _failureOf(PlatformMethod::isAvailable);
    const Result result = failure ? Result{false, *failure} : Result{};
    const bool available = !failure && _available;
    _deliver([onAnswer = std::move(onAnswer), result, available] { onAnswer(result, available); });
}

void FakePlatformChannel::startScan(ReplyHandler onReply)
{
    _answer(Call{PlatformMethod::startScan}, std::move(onReply));
}

void FakePlatformChannel::stopScan(ReplyHandler onReply)
{
    _answer(Call{PlatformMethod::stopScan}, std::move(onReply));
}

void FakePlatformChannel::connect(const std::string& deviceId, ReplyHandler onReply)
{
    _answer(Call{PlatformMethod::connect, deviceId}, std::move(onReply));
}

void FakePlatformChannel::disconnect(const std::string& deviceId, ReplyHandler onReply)
{
    _answer(Call{PlatformMethod::disconnect, deviceId}, std::move(onReply));
}

void FakePlatformChannel::discoverServices(const std::string& deviceId, ReplyHandler onReply)
{
    _answer(Call{PlatformMethod::discoverServices, deviceId}, std::move(onReply));
}

void FakePlatformChannel::setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply)
{
    // Call's constructor takes no modes, so the mode is set afterwards; writeMode keeps its
    // default and carries no information in this record.
    Call call{PlatformMethod::setNotifiable, target.deviceId, target.service, target.characteristic};
    call.notifyMode = mode;
    _answer(std::move(call), std::move(onReply));
}

void FakePlatformChannel::writeValue(const Characteristic& target, const Bytes& value, WriteMode mode,
                                     ReplyHandler onReply)
{
    Call call{PlatformMethod::writeValue, target.deviceId, target.service, target.characteristic};
    call.writeMode = mode;
    _calls.push_back(std::move(call));
    // Stamped before the write cost is spent: with a cost of 20 ms, a write begun at 100 ms is
    // recorded at 100 and answered no earlier than 120.
    _writes.push_back(Write{target.deviceId, value, Scheduler::current().now()});
    // The wait happens inside the call and before _reply, so it holds up the caller too, and a
    // queued reply starts its timer only after it. A cost of zero skips the wait.
    if (_writeCost.count() > 0)
        Scheduler::current().waitUntil(Scheduler::current().preciseNow() + _writeCost);
    _reply(PlatformMethod::writeValue, std::move(onReply));
}

void FakePlatformChannel::_answer(Call call, ReplyHandler onReply)
{
    // Taken out first because call is moved into the log. Logging comes before the reply so that
    // requests made by a synchronous handler are recorded after the one that caused them.
    const PlatformMethod method = call.method;
    _calls.push_back(std::move(call));
    _reply(method, std::move(onReply));
}

void FakePlatformChannel::_reply(PlatformMethod method, ReplyHandler onReply)
{
    if (!onReply)
        return;
    const std::optional<std::string> failure = _failureOf(method);
    const Result result = failure ? Result{false, *failure} : Result{};
    // The lambda owns the handler and the result, since a queued reply runs after this function
    // has returned.
    _deliver([onReply = std::move(onReply), result] { onReply(result); });
}

std::optional<std::string> FakePlatformChannel::_failureOf(PlatformMethod method) const
{
    const auto failure = _failures.find(method);
    if (failure == _failures.end())
        return std::nullopt;
    return failure->second;
}

void FakePlatformChannel::_deliver(std::function<void()> reply)
{
    // In synchronous mode the handler runs before the request returns, so it may re-enter this
    // object; the log entry is already complete by then.
    if (_synchronousReplies)
        reply();
    else
        Scheduler::current().startTimer(std::chrono::milliseconds(0), std::move(reply));
}

void FakePlatformChannel::injectScanResult(const std::string& name, const std::string& deviceId, int rssi)
{
    // Without a listener the event is dropped, not kept for one set later. The other inject
    // methods do the same.
    if (_listener)
        _listener->onScanResult(ScanResult{name, deviceId, rssi});
}

void FakePlatformChannel::injectConnectionState(const std::string& deviceId, BlueConnectionState state)
{
    if (_listener)
        _listener->onConnectionState(deviceId, state);
}

void FakePlatformChannel::injectServices(const std::string& deviceId, const std::vector<std::string>& services)
{
    if (_listener)
        _listener->onServicesDiscovered(deviceId, services);
}

void FakePlatformChannel::injectNotifiable(const std::string& characteristic, bool ready)
{
    if (_listener)
        _listener->onNotifiable(characteristic, ready);
}

void FakePlatformChannel::injectValue(const std::string& deviceId, const std::string& characteristic,
                                      const Bytes& value)
{
    if (_listener)
        _listener->onCharacteristicValue(deviceId, characteristic, value);
}

void FakePlatformChannel::injectMtu(int mtu)
{
    if (_listener)
        _listener->onMtuChanged(mtu);
}

void FakePlatformChannel::failMethod(PlatformMethod method, const std::string& error)
{
    // An empty error has to remove the entry: _failureOf treats a stored empty string as a
    // failure, so the calls would go on failing without a message.
    if (error.empty())
        _failures.erase(method);
    else
        _failures[method] = error;
}

std::vector<FakePlatformChannel::Call> FakePlatformChannel::callsTo(PlatformMethod method) const
{
    // Returns copies, which stay valid after clearRecords, unlike references into calls().
    std::vector<Call> found;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(found),
                 [&](const Call& call) { return call.method == method; });
    return found;
}

int FakePlatformChannel::callCount(PlatformMethod method) const
{
    return static_cast<int>(
        std::count_if(_calls.begin(), _calls.end(), [&](const Call& call) { return call.method == method; }));
}

std::vector<PlatformMethod> FakePlatformChannel::methods() const
{
    std::vector<PlatformMethod> methods;
    for (const Call& call : _calls)
        methods.push_back(call.method);
    return methods;
}

Bytes FakePlatformChannel::writtenBytes() const
{
    // Joins the pieces without marking their boundaries or devices, so a frame written in several
    // pieces becomes contiguous again.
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
