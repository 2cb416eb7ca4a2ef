/*
 * Passes Bluetooth requests to a platform channel and its events back to the application. Requests
 * go through _backend, which finds the channel, and carry a reply handler from _logged that
 * reports failures. Events arrive on the shared instance as the channel's listener and go on to a
 * single replaceable handler or, for scan results and MTU changes, to a controller. A channel has
 * to be set first, as requests made without one are logged and dropped, not queued.
 */
#include "core/link/bluetooth_le.h"

#include "core/util/console.h"

#include <utility>

namespace korvell {

BluetoothLE& BluetoothLE::_get()
{
    // Lives until the process ends, like the platform it talks to.
    if (!_instance)
        _instance = new BluetoothLE();
    return *_instance;
}

// The channel is kept as a plain pointer and not deleted here, so it must outlive its use. Passing
// null makes later requests end in _backend.
void BluetoothLE::setPlatformChannel(PlatformChannel* channel)
{
    BluetoothLE& self = _get();
    self._channel = channel;
    if (channel)
        channel->setListener(&self);
}

PlatformChannel* BluetoothLE::platformChannel()
{
    return _get()._channel;
}

// A null result has already been logged, so callers simply skip the request.
PlatformChannel* BluetoothLE::_backend(const char* operation)
{
    PlatformChannel* channel = _get()._channel;
    if (!channel)
        consoleLine(std::string(operation) + " catchError: no Bluetooth backend");
    return channel;
}

PlatformChannel::ReplyHandler BluetoothLE::_logged(const char* operation)
{
    // Failures are logged and otherwise ignored.
    return [name = std::string(operation)](const PlatformChannel::Result& result) {
        if (!result.ok)
            consoleLine(name + " catchError: " + result.error);
    };
}

void BluetoothLE::isAvailable(AvailabilityCallback onAnswer)
{
    PlatformChannel* channel = _backend("isAvailable");
    // Without a channel the answer is false and comes before this call returns, so the callback
    // must be ready to run at once.
    if (!channel) {
        if (onAnswer)
            onAnswer(false);
        return;
    }
    channel->isAvailable([log = _logged("isAvailable"), onAnswer = std::move(onAnswer)](
                             const PlatformChannel::Result& result, bool available) {
        log(result);
        if (onAnswer)
            onAnswer(result.ok && available);
    });
}

void BluetoothLE::startScan()
{
    if (PlatformChannel* channel = _backend("startScan"))
        channel->startScan(_logged("startScan"));
}

void BluetoothLE::stopScan()
{
    if (PlatformChannel* channel = _backend("stopScan"))
        channel->stopScan(_logged("stopScan"));
}

void BluetoothLE::connect(const std::string& deviceId)
{
    if (PlatformChannel* channel = _backend("connect"))
        channel->connect(deviceId, _logged("connect"));
}

void BluetoothLE::disconnect(const std::string& deviceId)
{
    if (PlatformChannel* channel = _backend("disconnect"))
        channel->disconnect(deviceId, _logged("disconnect"));
}

void BluetoothLE::discoverServices(const std::string& deviceId)
{
    if (PlatformChannel* channel = _backend("discoverServices"))
        channel->discoverServices(deviceId, _logged("discoverServices"));
}

void BluetoothLE::setNotifiable(const std::string& deviceId)
{
    if (PlatformChannel* channel = _backend("setNotifiable"))
        channel->setNotifiable({deviceId, kServiceUuid, kNotifyCharacteristic},
                               PlatformChannel::NotifyMode::indication, _logged("setNotifiable"));
}

void BluetoothLE::writeValue(const std::string& deviceId, const Bytes& value)
{
    if (PlatformChannel* channel = _backend("writeValue"))
        channel->writeValue({deviceId, kServiceUuid, kWriteCharacteristic}, value,
                            PlatformChannel::WriteMode::withoutResponse, _logged("writeValue"));
}

// Each setter replaces the previous handler, and an empty function turns delivery off. Events that
// arrive while no handler is set are lost.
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
void BluetoothLE::onScanResult(const ScanResult& result)
{
    _scanResultController.add(result);
}

void BluetoothLE::onConnectionState(const std::string& deviceId, BlueConnectionState state)
{
    if (const ConnectionHandler handler = _connectionHandler)
        handler(deviceId, state);
}

// Calls the handler once per service, in list order, and not at all for an empty list. The copy
// taken before the loop serves the whole list, so a handler replaced midway takes effect with the
// next discovery.
void BluetoothLE::onServicesDiscovered(const std::string& deviceId, const std::vector<std::string>& services)
{
    const ServiceHandler handler = _serviceHandler;
    if (!handler)
        return;
    for (const std::string& service : services)
        handler(deviceId, service);
}

void BluetoothLE::onNotifiable(const std::string& characteristic, bool ready)
{
    if (const NotifiableHandler handler = _notifiableHandler)
        handler(characteristic, ready);
}

// The value is passed on exactly as received, with no check of the characteristic, so the handler
// has to tell the sources apart.
void BluetoothLE::onCharacteristicValue(const std::string& deviceId, const std::string& characteristic,
                                        const Bytes& value)
{
    if (const ValueHandler handler = _valueHandler)
        handler(deviceId, characteristic, value);
}

void BluetoothLE::onMtuChanged(int mtu)
{
    _mtuConfigController.add(mtu);
}

} // namespace korvell
