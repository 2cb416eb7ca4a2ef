/*
 * Carries the console's Bluetooth calls to Qt's low-energy classes and holds at most one link.
 * Each call does its work at once, then queues a reply that tells only whether the request was
 * taken; outcomes reach the listener later as queued events. The calls build on each other:
 * connect, discoverServices, setNotifiable, which opens the service object, and then writeValue,
 * which needs that object ready. _deviceId, _controller, _service and _linkUp describe the current
 * link, and _teardown resets them together, whether the link was closed, failed, timed out or was
 * replaced.
 */
#include "ble/qt_bluetooth/qt_bluetooth_channel.h"

#include "core/util/console.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothHostInfo>
#include <QBluetoothLocalDevice>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>
#include <QMetaObject>
#include <QTimer>

#include <utility>

namespace korvell {

namespace {

PlatformChannel::Result failure(std::string error) { return PlatformChannel::Result{false, std::move(error)}; }

PlatformChannel::Result success() { return PlatformChannel::Result{}; }

// Device calls name their device; an empty id is refused before anything is tried.
PlatformChannel::Result missingDevice(const char* operation)
{
    return failure(std::string(operation) + ": \"deviceId\" must be a text");
}

void log(const QString& line) { consoleLine(line.toStdString()); }

Bytes toBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

} // namespace

QtBluetoothChannel::QtBluetoothChannel(QObject* parent) : QtBluetoothChannel(Timeouts{}, parent) {}

QtBluetoothChannel::QtBluetoothChannel(Timeouts timeouts, QObject* parent)
    : QObject(parent), _timeouts(timeouts), _linkTimer(new QTimer(this))
{
    // One timer guards both the connection attempt and the closing of a link; each use replaces
    // its timeout handler before starting it.
    _linkTimer->setSingleShot(true);
}

QtBluetoothChannel::~QtBluetoothChannel()
{
    if (_agent && _agent->isActive())
        _agent->stop();
    if (_controller && _controller->state() != QLowEnergyController::UnconnectedState) {
        // Signals are cut first, so closing the link cannot call back into an object that is being
        // destroyed.
        _controller->disconnect(this);
        _controller->disconnectFromDevice();
    }
}

// Queued, so a caller never gets its answer inside its own call. The work has already run when the
// result arrives here, so events it posted come first: connecting to an unknown device delivers
// the disconnected event, then the failure.
void QtBluetoothChannel::_reply(ReplyHandler onReply, Result result)
{
    if (onReply)
        QMetaObject::invokeMethod(this, [onReply = std::move(onReply), result] { onReply(result); }, Qt::QueuedConnection);
}

// The listener is looked up on delivery, not when posting, so one removed in between gets nothing.
// An event must hold copies of its data, as the link may be gone by the time it runs.
void QtBluetoothChannel::_post(std::function<void(PlatformChannelListener&)> event)
{
    QMetaObject::invokeMethod(
        this,
        [this, event = std::move(event)] {
            if (_listener)
                event(*_listener);
        },
        Qt::QueuedConnection);
}

void QtBluetoothChannel::_postConnectionState(const QString& deviceId, BlueConnectionState state)
{
    _post([id = deviceId.toStdString(), state](PlatformChannelListener& listener) {
        listener.onConnectionState(id, state);
    });
}

void QtBluetoothChannel::isAvailable(AvailabilityHandler onAnswer)
{
    const bool available = _isAvailable();
    if (onAnswer)
        QMetaObject::invokeMethod(
            this, [onAnswer = std::move(onAnswer), available] { onAnswer(success(), available); },
            Qt::QueuedConnection);
}

void QtBluetoothChannel::startScan(ReplyHandler onReply)
{
    _reply(std::move(onReply), _startScan());
}

void QtBluetoothChannel::stopScan(ReplyHandler onReply)
{
    if (_agent && _agent->isActive())
        _agent->stop();
    _reply(std::move(onReply), success());
}

void QtBluetoothChannel::connect(const std::string& deviceId, ReplyHandler onReply)
{
    // An empty _deviceId stands for no link, so an empty id is stopped here, before it could be
    // compared with it.
    _reply(std::move(onReply),
           deviceId.empty() ? missingDevice("connect") : _connect(QString::fromStdString(deviceId)));
}

void QtBluetoothChannel::disconnect(const std::string& deviceId, ReplyHandler onReply)
{
    _reply(std::move(onReply),
           deviceId.empty() ? missingDevice("disconnect") : _disconnect(QString::fromStdString(deviceId)));
}

void QtBluetoothChannel::discoverServices(const std::string& deviceId, ReplyHandler onReply)
{
    _reply(std::move(onReply), deviceId.empty() ? missingDevice("discoverServices")
                                                : _discoverServices(QString::fromStdString(deviceId)));
}

void QtBluetoothChannel::setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply)
{
    _reply(std::move(onReply), target.deviceId.empty() ? missingDevice("setNotifiable") : _setNotifiable(target, mode));
}

void QtBluetoothChannel::writeValue(const Characteristic& target, const Bytes& value, WriteMode mode,
                                    ReplyHandler onReply)
{
    _reply(std::move(onReply),
           target.deviceId.empty() ? missingDevice("writeValue") : _writeValue(target, value, mode));
}

bool QtBluetoothChannel::_isAvailable() const
{
    // One adapter that is valid and powered is enough; no adapter at all gives false.
    for (const QBluetoothHostInfo& host : QBluetoothLocalDevice::allDevices()) {
        QBluetoothLocalDevice adapter(host.address());
        if (adapter.isValid() && adapter.hostMode() != QBluetoothLocalDevice::HostPoweredOff)
            return true;
    }
    return false;
}

PlatformChannel::Result QtBluetoothChannel::_startScan()
{
    // A second startScan leaves the running scan alone and still counts as success.
    if (_agent && _agent->isActive())
        return success();
    // A fresh agent each time, so an adapter that appeared or was powered on
    // since the last scan is found.
    if (_agent)
        _agent->deleteLater();
    _agent = new QBluetoothDeviceDiscoveryAgent(this);
    _agent->setLowEnergyDiscoveryTimeout(0); // until stopScan
    // QObject:: is spelled out because this class has its own connect, which hides the inherited
    // one.
    QObject::connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBluetoothChannel::_onDeviceSeen);
    // A device already found reports again when its data changes, such as its signal strength, so
    // the listener can get many results for one id.
    QObject::connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { _onDeviceSeen(info); });
    // The handler keeps its own agent: _agent may point to a newer one by the time an older one
    // reports an error.
    QBluetoothDeviceDiscoveryAgent* agent = _agent;
    QObject::connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [agent] { log(QStringLiteral("Bluetooth scan error: ") + agent->errorString()); });
    _agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // Catches only an error that is already set when start returns; later ones reach the log
    // through the handler above.
    if (_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
        return failure("startScan: " + _agent->errorString().toStdString());
    return success();
}

QString QtBluetoothChannel::_deviceIdOf(const QBluetoothDeviceInfo& info)
{
    // Addresses where the platform exposes them (Linux, Windows); macOS only
    // gives a per-host UUID.
    if (!info.address().isNull())
        return info.address().toString();
    return info.deviceUuid().toString(QUuid::WithoutBraces);
}

std::string QtBluetoothChannel::_uuidText(const QBluetoothUuid& uuid)
{
    // Gives the listener one spelling for every UUID: {0000180F-0000-1000-8000-00805F9B34FB}
    // becomes 0000180f-0000-1000-8000-00805f9b34fb.
    return uuid.toString(QUuid::WithoutBraces).toLower().toStdString();
}

void QtBluetoothChannel::_onDeviceSeen(const QBluetoothDeviceInfo& info)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString id = _deviceIdOf(info);
    // Kept for _connect, which needs the full device info and not just the id; a newer report
    // replaces the older one.
    _seen[id] = info;
    _post([result = ScanResult{info.name().toStdString(), id.toStdString(), static_cast<int>(info.rssi())}](
              PlatformChannelListener& listener) { listener.onScanResult(result); });
}

PlatformChannel::Result QtBluetoothChannel::_connect(const QString& deviceId)
{
    // One link at a time. An earlier link that was up is reported down; an
    // attempt that never came up is given up silently, so its report cannot be
    // taken for the end of the new attempt.
    if (_linkUp)
        _dropLink(QStringLiteral("a new connection was asked for"));
    else if (!_deviceId.isEmpty())
        log(QStringLiteral("Bluetooth: connection attempt to %1 given up").arg(_deviceId));
    // After _dropLink this finds nothing left to do. In the other case it silences the old
    // controller. Either way the earlier link is gone even if the new id turns out to be unknown
    // below.
    _teardown();

    QBluetoothDeviceInfo info;
    if (const auto found = _seen.find(deviceId); found != _seen.end()) {
        info = found->second;
    } else {
        // A device not seen in a scan can still be reached if its id is an address, such as
        // 00:11:22:33:44:55. A UUID does not parse as one, so it needs a scan first.
        const QBluetoothAddress address(deviceId);
        if (address.isNull()) {
            _postConnectionState(deviceId, BlueConnectionState::disconnected);
            return failure("connect: unknown device " + deviceId.toStdString());
        }
        info = QBluetoothDeviceInfo(address, QString(), 0);
        // Gives the hand-made info the same flag that _onDeviceSeen demands of scanned devices.
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }

    _deviceId = deviceId;
    _linkUp = false;
    _controller = QLowEnergyController::createCentral(info, this);
    QLowEnergyController* controller = _controller;
    // Stopping the timer ends the attempt's time limit. _linkUp then opens the way for service
    // discovery, notification set-up and writes, which are refused until it is set.
    QObject::connect(controller, &QLowEnergyController::connected, this, [this] {
        _linkTimer->stop();
        _linkUp = true;
        _postConnectionState(_deviceId, BlueConnectionState::connected);
    });
    QObject::connect(controller, &QLowEnergyController::disconnected, this,
            [this] { _dropLink(QStringLiteral("the link was closed")); });
    // Every error of a central link ends it.
    QObject::connect(controller, &QLowEnergyController::errorOccurred, this, [this, controller] {
        log(QStringLiteral("Bluetooth link error: ") + controller->errorString());
        _dropLink(QStringLiteral("link error"));
    });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this, &QtBluetoothChannel::_onServicesDiscovered);
    QObject::connect(controller, &QLowEnergyController::mtuChanged, this, [this](int mtu) {
        _post([mtu](PlatformChannelListener& listener) { listener.onMtuChanged(mtu); });
    });

    // Removes the handler of an earlier attempt or of _disconnect, which would otherwise run first
    // and log the wrong reason.
    _linkTimer->disconnect(this);
    QObject::connect(_linkTimer, &QTimer::timeout, this, [this] { _dropLink(QStringLiteral("the connection attempt timed out")); });
    // Started before connecting: if connectToDevice fails within the call, _teardown stops the
    // timer, whereas a later start would leave it running without a link.
    _linkTimer->start(_timeouts.connect);
    controller->connectToDevice();
    // Means only that the attempt has begun. The listener learns the outcome as a connected or
    // disconnected state.
    return success();
}

void QtBluetoothChannel::_dropLink(const QString& reason)
{
    // Copied because _teardown clears the member. If it is already empty the end has been
    // reported, so a second call stays silent.
    const QString deviceId = _deviceId;
    _teardown();
    if (deviceId.isEmpty())
        return;
    log(QStringLiteral("Bluetooth link to %1 ended: %2").arg(deviceId, reason));
    _postConnectionState(deviceId, BlueConnectionState::disconnected);
}

// Brings the object back to no link and can be called repeatedly. It tells the listener nothing;
// _dropLink does that where a report is due.
void QtBluetoothChannel::_teardown()
{
    _deviceId.clear();
    _linkTimer->stop();
    if (_service) {
        // Disconnected before the delayed deletion, so a signal still arriving from the old
        // service cannot be taken for one of the next link.
        _service->disconnect(this);
        _service->deleteLater();
        _service = nullptr;
    }
    if (_controller) {
        QLowEnergyController* controller = _controller;
        // The member is cleared and the signals are cut before the link is closed. Otherwise a
        // disconnected signal sent from within disconnectFromDevice would re-enter _dropLink.
        _controller = nullptr;
        controller->disconnect(this);
        if (controller->state() != QLowEnergyController::UnconnectedState)
            controller->disconnectFromDevice();
        // Not deleted outright, because this may be running inside a handler of one of the
        // controller's own signals.
        controller->deleteLater();
    }
    _linkUp = false;
    _notifyMode.clear();
}

PlatformChannel::Result QtBluetoothChannel::_disconnect(const QString& deviceId)
{
    if (deviceId != _deviceId || !_controller)
        return success(); // no link to that device
    // An attempt that is not up yet has no closing to wait for, so it is dropped and reported at
    // once.
    if (!_linkUp) {
        _dropLink(QStringLiteral("disconnection asked for while connecting"));
        return success();
    }
    // The controller reports the closed link; a link that does not close in time is dropped anyway.
    _linkTimer->disconnect(this);
    QObject::connect(_linkTimer, &QTimer::timeout, this, [this] { _dropLink(QStringLiteral("the link did not close in time")); });
    // _linkUp stays true while the link closes. Either the disconnected signal or this timeout
    // ends the wait, and the _teardown that follows stops the timer.
    _linkTimer->start(_timeouts.disconnect);
    _controller->disconnectFromDevice();
    return success();
}

PlatformChannel::Result QtBluetoothChannel::_discoverServices(const QString& deviceId)
{
    if (deviceId != _deviceId || !_controller || !_linkUp)
        return failure("discoverServices: not connected to " + deviceId.toStdString());
    // Discovery runs once per link. When it is already done, the known list is posted again, so
    // each accepted call is still followed by an event.
    switch (_controller->state()) {
    case QLowEnergyController::DiscoveredState:
        _onServicesDiscovered();
        break;
    case QLowEnergyController::DiscoveringState:
        break; // discoveryFinished follows
    default:
        _controller->discoverServices();
        break;
    }
    return success();
}

void QtBluetoothChannel::_onServicesDiscovered()
{
    if (!_controller)
        return;
    std::vector<std::string> services;
    for (const QBluetoothUuid& uuid : _controller->services())
        services.push_back(_uuidText(uuid));
    // Carries only the service ids. The characteristics inside a service are not read until
    // _setNotifiable opens it.
    _post([id = _deviceId.toStdString(), services = std::move(services)](PlatformChannelListener& listener) {
        listener.onServicesDiscovered(id, services);
    });
}

// Opens the service if needed, notes the characteristic and mode, and writes the mode once the
// service's details are known. Success means the request was taken; onNotifiable brings the
// result.
PlatformChannel::Result QtBluetoothChannel::_setNotifiable(const Characteristic& target, NotifyMode notifyMode)
{
    const QString deviceId = QString::fromStdString(target.deviceId);
    if (deviceId != _deviceId || !_controller || !_linkUp)
        return failure("setNotifiable: not connected to " + target.deviceId);
    const QBluetoothUuid serviceUuid(QString::fromStdString(target.service));
    const QBluetoothUuid characteristicUuid(QString::fromStdString(target.characteristic));
    if (serviceUuid.isNull() || characteristicUuid.isNull())
        return failure("setNotifiable: malformed UUID");

    // Indication unless asked otherwise. None of the three values is empty, so an empty
    // _notifyMode can mean that no write is waiting.
    QByteArray mode = QLowEnergyCharacteristic::CCCDEnableIndication;
    if (notifyMode == NotifyMode::notification)
        mode = QLowEnergyCharacteristic::CCCDEnableNotification;
    else if (notifyMode == NotifyMode::disabled)
        mode = QLowEnergyCharacteristic::CCCDDisable;

    // Only one service object is held. Asking for a characteristic of another service replaces it,
    // and writes to the former service are then refused as not ready.
    if (!_service || _service->serviceUuid() != serviceUuid) {
        if (_service) {
            _service->disconnect(this);
            _service->deleteLater();
        }
        // Returns null for a service the controller has not discovered, so discoverServices must
        // have finished first. _service is then null and a later call tries again.
        _service = _controller->createServiceObject(serviceUuid, this);
        if (!_service)
            return failure("setNotifiable: the device has no service " + target.service);
        QLowEnergyService* object = _service;
        QObject::connect(object, &QLowEnergyService::stateChanged, this, &QtBluetoothChannel::_onServiceStateChanged);
        QObject::connect(object, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& changed, const QByteArray& value) {
                    // The id, characteristic and bytes are copied now, as a queued event may run
                    // after the link has changed.
                    _post([id = _deviceId.toStdString(), characteristic = _uuidText(changed.uuid()),
                           bytes = toBytes(value)](PlatformChannelListener& listener) {
                        listener.onCharacteristicValue(id, characteristic, bytes);
                    });
                });
        QObject::connect(object, &QLowEnergyService::descriptorWritten, this,
                [this](const QLowEnergyDescriptor& descriptor, const QByteArray& value) {
                    if (descriptor.type() != QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                        return;
                    // Compares the value written, so a successful switch-off reports false, just
                    // as a failed switch-on does.
                    _reportNotifiable(value != QLowEnergyCharacteristic::CCCDDisable);
                });
        QObject::connect(object, &QLowEnergyService::errorOccurred, this, [this](QLowEnergyService::ServiceError error) {
            log(QStringLiteral("Bluetooth service error %1").arg(static_cast<int>(error)));
            // These two can mean that the configuration write failed, so the waiting listener is
            // told false. Other service errors are only logged.
            if (error == QLowEnergyService::DescriptorWriteError || error == QLowEnergyService::UnknownError)
                _reportNotifiable(false);
        });
    }
    // Both are set before the switch, as _enableIndications reads them. If a second request comes
    // before the details are known, it replaces the first and only its mode is written.
    _notifyCharacteristic = characteristicUuid;
    _notifyMode = mode;
    switch (_service->state()) {
    case QLowEnergyService::RemoteServiceDiscovered:
        _enableIndications();
        break;
    case QLowEnergyService::RemoteService:
        // Characteristics and descriptors cannot be looked up before this finishes;
        // _onServiceStateChanged then carries on.
        _service->discoverDetails();
        break;
    default:
        break; // the details are being discovered; stateChanged follows
    }
    return success();
}

void QtBluetoothChannel::_onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    // Skips the steps on the way to discovery, and also a finished discovery for which no mode is
    // waiting.
    if (state == QLowEnergyService::RemoteServiceDiscovered && !_notifyMode.isEmpty())
        _enableIndications();
}

void QtBluetoothChannel::_enableIndications()
{
    // Taking the mode out leaves it empty, so one request leads to one write even if the service
    // state changes again.
    const QByteArray mode = std::exchange(_notifyMode, {});
    if (!_service)
        return;
    const QLowEnergyCharacteristic characteristic = _service->characteristic(_notifyCharacteristic);
    const QLowEnergyDescriptor cccd =
        characteristic.isValid()
            ? characteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
            : QLowEnergyDescriptor();
    // Covers both a missing characteristic and one without the descriptor. No write takes place,
    // so no signal would follow; the answer is posted here instead.
    if (!cccd.isValid()) {
        log(QStringLiteral("Bluetooth: no notify characteristic with a configuration descriptor"));
        _reportNotifiable(false);
        return;
    }
    // The outcome comes back through descriptorWritten or errorOccurred, connected in
    // _setNotifiable.
    _service->writeDescriptor(cccd, mode);
}

void QtBluetoothChannel::_reportNotifiable(bool ready)
{
    // Names the characteristic of the latest request, copied here because another request may
    // change the member before delivery.
    _post([characteristic = _uuidText(_notifyCharacteristic), ready](PlatformChannelListener& listener) {
        listener.onNotifiable(characteristic, ready);
    });
}

PlatformChannel::Result QtBluetoothChannel::_writeValue(const Characteristic& target, const Bytes& value,
                                                        WriteMode mode)
{
    if (QString::fromStdString(target.deviceId) != _deviceId || !_linkUp)
        return failure("writeValue: not connected to " + target.deviceId);
    // The service object comes from _setNotifiable, so a write needs an earlier call for the same
    // service whose details have arrived. A write that comes too soon is refused, not held back.
    if (!_service || _service->serviceUuid() != QBluetoothUuid(QString::fromStdString(target.service)) ||
        _service->state() != QLowEnergyService::RemoteServiceDiscovered)
        return failure("writeValue: the service is not ready");
    const QLowEnergyCharacteristic characteristic =
        _service->characteristic(QBluetoothUuid(QString::fromStdString(target.characteristic)));
    if (!characteristic.isValid())
        return failure("writeValue: the device has no characteristic " + target.characteristic);
    _service->writeCharacteristic(characteristic,
                                  QByteArray(reinterpret_cast<const char*>(value.data()),
                                             static_cast<qsizetype>(value.size())),
                                  mode == WriteMode::withResponse ? QLowEnergyService::WriteWithResponse
                                                                  : QLowEnergyService::WriteWithoutResponse);
    // The bytes have been handed to Qt, not confirmed by the device. A later failure reaches the
    // errorOccurred handler, not this reply.
    return success();
}

} // namespace korvell
