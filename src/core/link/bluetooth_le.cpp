#include "core/link/bluetooth_le.h"

#include "core/util/console.h"

#include <utility>

namespace korvell {

namespace {

const ChannelValue* field(const ChannelMap& map, const char* key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

const std::string* textField(const ChannelMap& map, const char* key)
{
    const ChannelValue* value = field(map, key);
    return value ? value->asString() : nullptr;
}

void drop(std::string_view event, std::string_view reason)
{
    consoleLine("BluetoothLE: dropped " + std::string(event) + " event: " + std::string(reason));
}

ChannelMap deviceArguments(const std::string& deviceId)
{
    return ChannelMap{{"deviceId", deviceId}};
}

} // namespace

BluetoothLE& BluetoothLE::_get()
{
    // Lives until the process ends, like the platform it talks to.
    if (!_instance)
        _instance = new BluetoothLE();
    return *_instance;
}

void BluetoothLE::setPlatformChannel(PlatformChannel* channel)
{
    _get()._channel = channel;
    if (channel)
        channel->setMessageHandler([](const ChannelMap& message) { _handleMessage(message); });
}

PlatformChannel* BluetoothLE::platformChannel()
{
    return _get()._channel;
}

void BluetoothLE::_invoke(const char* method, const ChannelMap& arguments, PlatformChannel::ReplyHandler onReply)
{
    PlatformChannel* channel = _get()._channel;
    if (!channel) {
        consoleLine(std::string(method) + " catchError: no Bluetooth backend");
        if (onReply)
            onReply(PlatformChannel::Result{false, {}, "no Bluetooth backend"});
        return;
    }
    const std::string name = method;
    // Failures are logged and otherwise ignored; the caller's handler, if any,
    // still hears the result. The arguments are never logged: a written value
    // may carry the connect password.
    channel->invokeMethod(name, arguments, [name, onReply = std::move(onReply)](const PlatformChannel::Result& result) {
        if (!result.ok)
            consoleLine(name + " catchError: " + result.error);
        if (onReply)
            onReply(result);
    });
}

void BluetoothLE::isAvailable(AvailabilityCallback onAnswer)
{
    _invoke("isAvailable", {}, [onAnswer = std::move(onAnswer)](const PlatformChannel::Result& result) {
        const bool* answer = result.ok ? result.value.asBool() : nullptr;
        if (onAnswer)
            onAnswer(answer && *answer);
    });
}

void BluetoothLE::startScan()
{
    _invoke("startScan", {});
}

void BluetoothLE::stopScan()
{
    _invoke("stopScan", {});
}

void BluetoothLE::connect(const std::string& deviceId)
{
    _invoke("connect", deviceArguments(deviceId));
}

void BluetoothLE::disconnect(const std::string& deviceId)
{
    _invoke("disconnect", deviceArguments(deviceId));
}

void BluetoothLE::discoverServices(const std::string& deviceId)
{
    _invoke("discoverServices", deviceArguments(deviceId));
}

void BluetoothLE::setNotifiable(const std::string& deviceId)
{
    _invoke("setNotifiable", ChannelMap{{"deviceId", deviceId},
                                        {"service", kServiceUuid},
                                        {"characteristic", kNotifyCharacteristic},
                                        {"bleInputProperty", "indication"}});
}

void BluetoothLE::writeValue(const std::string& deviceId, const Bytes& value)
{
    _invoke("writeValue", ChannelMap{{"deviceId", deviceId},
                                     {"service", kServiceUuid},
                                     {"characteristic", kWriteCharacteristic},
                                     {"value", value},
                                     {"bleOutputProperty", "withoutResponse"}});
}

void BluetoothLE::setConnectionHandler(ConnectionHandler handler)
{
    _get()._connectionHandler = std::move(handler);
}

void BluetoothLE::setServiceHandler(ServiceHandler handler)
{
    _get()._serviceHandler = std::move(handler);
}

void BluetoothLE::setValueHandler(ValueHandler handler)
{
    _get()._valueHandler = std::move(handler);
}

void BluetoothLE::setNotifiableHandler(NotifiableHandler handler)
{
    _get()._notifiableHandler = std::move(handler);
}

// Handlers are copied before they are called: a handler may replace itself.
void BluetoothLE::_handleMessage(const ChannelMap& message)
{
    // The kind of event is decided by the first of these keys that is present.
    if (const ChannelValue* type = field(message, "type")) {
        if (const std::string* text = type->asString())
            _handleTypedEvent(*text, message);
        else
            drop("typed", "\"type\" is not a text");
        return;
    }
    if (field(message, "ServiceState")) {
        _handleServiceState(message);
        return;
    }
    if (field(message, "characteristicValue")) {
        _handleCharacteristicValue(message);
        return;
    }
    if (const ChannelValue* mtu = field(message, "mtuConfig")) {
        if (const std::int64_t* value = mtu->asInt())
            _mtuConfigController.add(static_cast<int>(*value));
        else
            drop("mtuConfig", "\"mtuConfig\" is not an integer");
        return;
    }
    drop("unknown", "no known key");
}

void BluetoothLE::_handleTypedEvent(const std::string& type, const ChannelMap& message)
{
    BluetoothLE& self = _get();
    if (type == "ScanResult") {
        const std::string* name = textField(message, "name");
        const std::string* deviceId = textField(message, "deviceId");
        const ChannelValue* manufacturerData = field(message, "manufacturerData");
        const ChannelValue* rssi = field(message, "rssi");
        if (!name || !deviceId)
            return drop(type, "\"name\" and \"deviceId\" must be texts");
        if (manufacturerData && !manufacturerData->isNone() && !manufacturerData->asBytes())
            return drop(type, "\"manufacturerData\" must be bytes or none");
        if (!rssi || !rssi->asInt())
            return drop(type, "\"rssi\" must be an integer");
        _scanResultController.add(ScanResult{*name, *deviceId, static_cast<int>(*rssi->asInt())});
        return;
    }
    if (type == "ConnectionState") {
        const std::string* deviceId = textField(message, "deviceId");
        const std::string* stateText = textField(message, "state");
        if (!deviceId || !stateText)
            return drop(type, "\"deviceId\" and \"state\" must be texts");
        const auto state = parseBlueConnectionState(*stateText);
        if (!state)
            return drop(type, "unknown state \"" + *stateText + "\"");
        if (const ConnectionHandler handler = self._connectionHandler)
            handler(*deviceId, *state);
        return;
    }
    if (type == "Notifiable") {
        const std::string* characteristic = textField(message, "characteristic");
        const std::string* state = textField(message, "state");
        if (!characteristic || !state)
            return drop(type, "\"characteristic\" and \"state\" must be texts");
        if (const NotifiableHandler handler = self._notifiableHandler)
            handler(*characteristic, *state == "ready");
        return;
    }
    drop(type, "unknown type");
}

void BluetoothLE::_handleServiceState(const ChannelMap& message)
{
    const std::string* serviceState = textField(message, "ServiceState");
    const std::string* deviceId = textField(message, "deviceId");
    const ChannelValue* servicesValue = field(message, "services");
    const ChannelValue::StringList* services = servicesValue ? servicesValue->asStringList() : nullptr;
    if (!serviceState || !deviceId || !services)
        return drop("ServiceState", "\"ServiceState\" and \"deviceId\" must be texts, \"services\" a text list");
    if (*serviceState != "discovered")
        return drop("ServiceState", "unknown state \"" + *serviceState + "\"");
    const ServiceHandler handler = _get()._serviceHandler;
    if (!handler)
        return;
    for (const std::string& service : *services)
        handler(*deviceId, service);
}

void BluetoothLE::_handleCharacteristicValue(const ChannelMap& message)
{
    const std::string* deviceId = textField(message, "deviceId");
    const ChannelMap* value = field(message, "characteristicValue")->asMap();
    const std::string* characteristic = value ? textField(*value, "characteristic") : nullptr;
    const ChannelValue* bytesValue = value ? field(*value, "value") : nullptr;
    const Bytes* bytes = bytesValue ? bytesValue->asBytes() : nullptr;
    if (!deviceId || !characteristic || !bytes)
        return drop("characteristicValue",
                    "needs a text \"deviceId\" and a map with a text \"characteristic\" and bytes \"value\"");
    if (const ValueHandler handler = _get()._valueHandler)
        handler(*deviceId, *characteristic, *bytes);
}

} // namespace korvell
