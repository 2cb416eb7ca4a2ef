/*
 * Answers the host's Bluetooth calls from a simulated device, using scheduler timers where a radio
 * would take time. A call that names a device is checked first; a failed check is logged and
 * answered with an error, while a good one gets a success reply and, where it has one, a later
 * event to the listener. The reply therefore says only that the request was taken, and the link
 * can still change before the event's timer runs. Timers hold a weak reference to _self, which
 * keeps them from touching a destroyed channel.
 */
#include "ble/virtual_dsp/virtual_dsp_channel.h"

#include "core/util/console.h"
#include "core/util/scheduler.h"

namespace korvell {

VirtualDspChannel::VirtualDspChannel(VirtualDspSettings settings, VirtualDspState state)
    : _device(std::move(settings), std::move(state)), _self(std::make_shared<VirtualDspChannel*>(this))
{
    // The device's notifications and its own link loss arrive from its pacing
    // timer, never inside a call of the host.
    _device.setNotifyHandler([this](const Bytes& piece) {
        sendEvent([&](PlatformChannelListener& listener) {
            listener.onCharacteristicValue(_device.settings().deviceId, kNotifyCharacteristic, piece);
        });
    });
    _device.setLinkDropHandler([this] { sendConnectionState(BlueConnectionState::disconnected); });
}

VirtualDspChannel::~VirtualDspChannel() = default;

void VirtualDspChannel::later(std::function<void()> action)
{
    // Actions may capture a bare this, which is valid only while _self lives. Locking fails once
    // the channel is destroyed, so waiting replies and events are dropped with it.
    std::weak_ptr<VirtualDspChannel*> self = _self;
    Scheduler::current().startTimer(_device.settings().eventDelay, [self, action = std::move(action)] {
        if (self.lock())
            action();
    });
}

void VirtualDspChannel::reply(const ReplyHandler& onReply, PlatformChannel::Result result)
{
    if (!onReply)
        return;
    later([onReply, result = std::move(result)] { onReply(result); });
}

void VirtualDspChannel::fail(const ReplyHandler& onReply, const std::string& operation, const std::string& error)
{
    // The log line is written even when the caller passed no handler to receive the error.
    consoleLine("virtual DSP: " + operation + " failed: " + error);
    reply(onReply, PlatformChannel::Result{false, error});
}

void VirtualDspChannel::advertise(int generation)
{
    // stopScan leaves the timer running, so the flag ends the chain here. The generation covers a
    // restart within the interval: stopping scan 1 and starting scan 2 sets the flag again, but
    // scan 1's timer still carries 1 and stops, leaving one chain instead of two.
    if (!_scanning || generation != _scanGeneration)
        return;
    const auto& settings = _device.settings();
    // A real radio never hears the same strength twice in a row.
    static constexpr int kWobble[] = {0, -2, 1, -3, -1};
    // With rssi at -48 the host hears -48, -50, -47, -51, -49 and then -48 again. The counter is
    // kept across scans, so a new scan continues the pattern.
    const int rssi = settings.rssi + kWobble[_advertisements++ % 5];
    sendEvent([&](PlatformChannelListener& listener) {
        listener.onScanResult(ScanResult{settings.deviceName, settings.deviceId, rssi});
    });
    // A zero or negative interval means one advertisement per scan; rescheduling at zero would
    // repeat without a pause.
    if (settings.advertisingInterval <= std::chrono::milliseconds::zero())
        return;
    std::weak_ptr<VirtualDspChannel*> self = _self;
    Scheduler::current().startTimer(settings.advertisingInterval, [self, this, generation] {
        if (self.lock())
            advertise(generation);
    });
}

void VirtualDspChannel::sendEvent(const std::function<void(PlatformChannelListener&)>& event) const
{
    if (_listener)
        event(*_listener);
}

void VirtualDspChannel::sendConnectionState(BlueConnectionState state) const
{
    sendEvent([&](PlatformChannelListener& listener) { listener.onConnectionState(_device.settings().deviceId, state); });
}

std::string VirtualDspChannel::checkDevice(const std::string& deviceId) const
{
    return deviceId == _device.settings().deviceId ? std::string() : "unknown device";
}

std::string VirtualDspChannel::checkTarget(const Characteristic& target, const char* characteristic) const
{
    if (auto error = checkDevice(target.deviceId); !error.empty())
        return error;
    if (target.service != kService || target.characteristic != characteristic)
        return "unknown service or characteristic";
    // The link is tested last, so a wrong service or characteristic is reported as such even while
    // disconnected.
    if (!_device.connected())
        return "not connected";
    return {};
}

void VirtualDspChannel::isAvailable(AvailabilityHandler onAnswer)
{
    if (onAnswer)
        later([onAnswer = std::move(onAnswer)] { onAnswer(PlatformChannel::Result{}, true); });
}

void VirtualDspChannel::startScan(ReplyHandler onReply)
{
    _scanning = true;
    reply(onReply);
    const int generation = ++_scanGeneration;
    later([this, generation] { advertise(generation); });
}

void VirtualDspChannel::stopScan(ReplyHandler onReply)
{
    _scanning = false;
    reply(onReply);
}

void VirtualDspChannel::connect(const std::string& deviceId, ReplyHandler onReply)
{
    if (const auto error = checkDevice(deviceId); !error.empty())
        return fail(onReply, "connect", error);
    reply(onReply);
    connectDevice();
}

void VirtualDspChannel::disconnect(const std::string& deviceId, ReplyHandler onReply)
{
    if (const auto error = checkDevice(deviceId); !error.empty())
        return fail(onReply, "disconnect", error);
    reply(onReply);
    disconnectDevice();
}

void VirtualDspChannel::discoverServices(const std::string& deviceId, ReplyHandler onReply)
{
    if (const auto error = checkDevice(deviceId); !error.empty())
        return fail(onReply, "discoverServices", error);
    if (!_device.connected())
        return fail(onReply, "discoverServices", "not connected");
    reply(onReply);
    later([this] {
        // The link may have ended during the delay; the host then has its success reply but gets
        // no services event.
        if (!_device.connected())
            return;
        sendEvent([&](PlatformChannelListener& listener) {
            listener.onServicesDiscovered(_device.settings().deviceId, {kGenericAccessService, kService});
        });
    });
}

void VirtualDspChannel::setNotifiable(const Characteristic& target, NotifyMode, ReplyHandler onReply)
{
    // The device only knows indications on its notify characteristic.
    if (const auto error = checkTarget(target, kNotifyCharacteristic); !error.empty())
        return fail(onReply, "setNotifiable", error);
    reply(onReply);
    later([this] {
        if (!_device.connected())
            return;
        _device.setNotificationsEnabled(true);
        sendEvent([](PlatformChannelListener& listener) { listener.onNotifiable(kNotifyCharacteristic, true); });
    });
}

void VirtualDspChannel::writeValue(const Characteristic& target, const Bytes& value, WriteMode, ReplyHandler onReply)
{
    if (const auto error = checkTarget(target, kWriteCharacteristic); !error.empty())
        return fail(onReply, "writeValue", error);
    // The device only queues its answers, so handing it the piece now calls nothing back.
    _device.write(value);
    reply(onReply);
}

void VirtualDspChannel::connectDevice()
{
    // Repeated connects within the delay each get a reply but share one connected event.
    if (_connecting)
        return;
    _connecting = true;
    // Connecting to a device that is already linked reports the link again, so
    // the host can run its set-up once more.
    later([this] {
        _connecting = false;
        if (!_device.connected())
            _device.linkUp();
        sendConnectionState(BlueConnectionState::connected);
    });
}

void VirtualDspChannel::disconnectDevice()
{
    // The link stays up until the timer runs. A second disconnect then finds it down and reports
    // nothing, so the host hears of one loss once.
    later([this] {
        if (!_device.connected())
            return;
        _device.linkDown();
        sendConnectionState(BlueConnectionState::disconnected);
    });
}

void VirtualDspChannel::dropLink()
{
    if (!_device.connected())
        return;
    // The link ends at once here and only the report waits, so writes made during the delay
    // already fail with "not connected".
    _device.linkDown();
    later([this] { sendConnectionState(BlueConnectionState::disconnected); });
}

} // namespace korvell
