#include "ble/virtual_dsp/virtual_dsp_channel.h"

#include "core/util/console.h"
#include "core/util/scheduler.h"

namespace korvell {

namespace {

const std::string* textArgument(const ChannelMap& arguments, const std::string& key)
{
    const auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : found->second.asString();
}

} // namespace

VirtualDspChannel::VirtualDspChannel(VirtualDspSettings settings, VirtualDspState state)
    : _device(std::move(settings), std::move(state)), _self(std::make_shared<VirtualDspChannel*>(this))
{
    // The device's notifications and its own link loss arrive from its pacing
    // timer, never inside a call of the host.
    _device.setNotifyHandler([this](const Bytes& piece) {
        sendEvent(ChannelMap{{"deviceId", _device.settings().deviceId},
                        {"characteristicValue",
                         ChannelMap{{"characteristic", kNotifyCharacteristic}, {"value", piece}}}});
    });
    _device.setLinkDropHandler([this] { sendConnectionState("disconnected"); });
}

VirtualDspChannel::~VirtualDspChannel() = default;

void VirtualDspChannel::later(std::function<void()> action)
{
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

void VirtualDspChannel::fail(const ReplyHandler& onReply, const std::string& method, const std::string& error)
{
    consoleLine("virtual DSP: " + method + " failed: " + error);
    reply(onReply, PlatformChannel::Result{false, {}, error});
}

void VirtualDspChannel::advertise(int generation)
{
    if (!_scanning || generation != _scanGeneration)
        return;
    const auto& settings = _device.settings();
    // A real radio never hears the same strength twice in a row.
    static constexpr int kWobble[] = {0, -2, 1, -3, -1};
    const int rssi = settings.rssi + kWobble[_advertisements++ % 5];
    sendEvent(ChannelMap{{"type", "ScanResult"},
                         {"name", settings.deviceName},
                         {"deviceId", settings.deviceId},
                         {"manufacturerData", Bytes{}},
                         {"rssi", rssi}});
    if (settings.advertisingInterval <= std::chrono::milliseconds::zero())
        return;
    std::weak_ptr<VirtualDspChannel*> self = _self;
    Scheduler::current().startTimer(settings.advertisingInterval, [self, this, generation] {
        if (self.lock())
            advertise(generation);
    });
}

void VirtualDspChannel::sendEvent(const ChannelMap& event) const
{
    if (_handler)
        _handler(event);
}

void VirtualDspChannel::sendConnectionState(const std::string& state) const
{
    sendEvent(ChannelMap{{"type", "ConnectionState"}, {"deviceId", _device.settings().deviceId}, {"state", state}});
}

std::string VirtualDspChannel::checkTarget(const ChannelMap& arguments, const char* characteristic) const
{
    const std::string* deviceId = textArgument(arguments, "deviceId");
    if (!deviceId || *deviceId != _device.settings().deviceId)
        return "unknown device";
    if (!characteristic)
        return {};
    const std::string* service = textArgument(arguments, "service");
    const std::string* target = textArgument(arguments, "characteristic");
    if (!service || *service != kService || !target || *target != characteristic)
        return "unknown service or characteristic";
    if (!_device.connected())
        return "not connected";
    return {};
}

void VirtualDspChannel::invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply)
{
    if (method == "isAvailable") {
        reply(onReply, PlatformChannel::Result{true, true, {}});
    } else if (method == "startScan") {
        _scanning = true;
        reply(onReply, {});
        const int generation = ++_scanGeneration;
        later([this, generation] { advertise(generation); });
    } else if (method == "stopScan") {
        _scanning = false;
        reply(onReply, {});
    } else if (method == "connect") {
        if (const auto error = checkTarget(arguments, nullptr); !error.empty())
            return fail(onReply, method, error);
        reply(onReply, {});
        connectDevice();
    } else if (method == "disconnect") {
        if (const auto error = checkTarget(arguments, nullptr); !error.empty())
            return fail(onReply, method, error);
        reply(onReply, {});
        disconnectDevice();
    } else if (method == "discoverServices") {
        if (const auto error = checkTarget(arguments, nullptr); !error.empty())
            return fail(onReply, method, error);
        if (!_device.connected())
            return fail(onReply, method, "not connected");
        reply(onReply, {});
        later([this] {
            if (!_device.connected())
                return;
            sendEvent(ChannelMap{{"ServiceState", "discovered"},
                            {"deviceId", _device.settings().deviceId},
                            {"services", ChannelValue::StringList{kGenericAccessService, kService}}});
        });
    } else if (method == "setNotifiable") {
        if (const auto error = checkTarget(arguments, kNotifyCharacteristic); !error.empty())
            return fail(onReply, method, error);
        reply(onReply, {});
        later([this] {
            if (!_device.connected())
                return;
            _device.setNotificationsEnabled(true);
            sendEvent(ChannelMap{{"type", "Notifiable"}, {"characteristic", kNotifyCharacteristic}, {"state", "ready"}});
        });
    } else if (method == "writeValue") {
        if (const auto error = checkTarget(arguments, kWriteCharacteristic); !error.empty())
            return fail(onReply, method, error);
        const auto found = arguments.find("value");
        const Bytes* value = found == arguments.end() ? nullptr : found->second.asBytes();
        if (!value)
            return fail(onReply, method, "no value bytes");
        // The device only queues its answers, so handing it the piece now calls nothing back.
        _device.write(*value);
        reply(onReply, {});
    } else {
        fail(onReply, method, "unknown method");
    }
}

void VirtualDspChannel::connectDevice()
{
    if (_connecting)
        return;
    _connecting = true;
    // Connecting to a device that is already linked reports the link again, so
    // the host can run its set-up once more.
    later([this] {
        _connecting = false;
        if (!_device.connected())
            _device.linkUp();
        sendConnectionState("connected");
    });
}

void VirtualDspChannel::disconnectDevice()
{
    later([this] {
        if (!_device.connected())
            return;
        _device.linkDown();
        sendConnectionState("disconnected");
    });
}

void VirtualDspChannel::dropLink()
{
    if (!_device.connected())
        return;
    _device.linkDown();
    later([this] { sendConnectionState("disconnected"); });
}

} // namespace korvell
