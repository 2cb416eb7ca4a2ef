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

const std::string* textArgument(const ChannelMap& arguments, const char* key)
{
    const auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : found->second.asString();
}

PlatformChannel::Result failure(std::string error) { return PlatformChannel::Result{false, {}, std::move(error)}; }

PlatformChannel::Result success(ChannelValue value = {}) { return PlatformChannel::Result{true, std::move(value), {}}; }

void log(const QString& line) { consoleLine(line.toStdString()); }

Bytes toBytes(const QByteArray& data) { return Bytes(data.begin(), data.end()); }

} // namespace

QtBluetoothChannel::QtBluetoothChannel(QObject* parent) : QtBluetoothChannel(Timeouts{}, parent) {}

QtBluetoothChannel::QtBluetoothChannel(Timeouts timeouts, QObject* parent)
    : QObject(parent), _timeouts(timeouts), _linkTimer(new QTimer(this))
{
    _linkTimer->setSingleShot(true);
}

QtBluetoothChannel::~QtBluetoothChannel()
{
    if (_agent && _agent->isActive())
        _agent->stop();
    if (_controller && _controller->state() != QLowEnergyController::UnconnectedState) {
        _controller->disconnect(this);
        _controller->disconnectFromDevice();
    }
}

void QtBluetoothChannel::setMessageHandler(MessageHandler handler) { _handler = std::move(handler); }

void QtBluetoothChannel::invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply)
{
    const Result result = _call(method, arguments);
    if (onReply)
        QMetaObject::invokeMethod(this, [onReply = std::move(onReply), result] { onReply(result); }, Qt::QueuedConnection);
}

void QtBluetoothChannel::_post(ChannelMap event)
{
    QMetaObject::invokeMethod(
        this,
        [this, event = std::move(event)] {
            if (_handler)
                _handler(event);
        },
        Qt::QueuedConnection);
}

PlatformChannel::Result QtBluetoothChannel::_call(const std::string& method, const ChannelMap& arguments)
{
    if (method == "isAvailable")
        return _isAvailable();
    if (method == "startScan")
        return _startScan();
    if (method == "stopScan")
        return _stopScan();

    const std::string* deviceId = textArgument(arguments, "deviceId");
    if (method == "connect" || method == "disconnect" || method == "discoverServices" || method == "setNotifiable" ||
        method == "writeValue") {
        if (!deviceId || deviceId->empty())
            return failure(method + ": \"deviceId\" must be a text");
        const QString id = QString::fromStdString(*deviceId);
        if (method == "connect")
            return _connect(id);
        if (method == "disconnect")
            return _disconnect(id);
        if (method == "discoverServices")
            return _discoverServices(id);
        if (method == "setNotifiable")
            return _setNotifiable(id, arguments);
        return _writeValue(id, arguments);
    }
    return failure("unknown method " + method);
}

PlatformChannel::Result QtBluetoothChannel::_isAvailable()
{
    for (const QBluetoothHostInfo& host : QBluetoothLocalDevice::allDevices()) {
        QBluetoothLocalDevice adapter(host.address());
        if (adapter.isValid() && adapter.hostMode() != QBluetoothLocalDevice::HostPoweredOff)
            return success(true);
    }
    return success(false);
}

PlatformChannel::Result QtBluetoothChannel::_startScan()
{
    if (_agent && _agent->isActive())
        return success();
    // A fresh agent each time, so an adapter that appeared or was powered on
    // since the last scan is found.
    if (_agent)
        _agent->deleteLater();
    _agent = new QBluetoothDeviceDiscoveryAgent(this);
    _agent->setLowEnergyDiscoveryTimeout(0); // until stopScan
    connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBluetoothChannel::_onDeviceSeen);
    connect(_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
            [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { _onDeviceSeen(info); });
    QBluetoothDeviceDiscoveryAgent* agent = _agent;
    connect(agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
            [agent] { log(QStringLiteral("Bluetooth scan error: ") + agent->errorString()); });
    _agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    if (_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
        return failure("startScan: " + _agent->errorString().toStdString());
    return success();
}

PlatformChannel::Result QtBluetoothChannel::_stopScan()
{
    if (_agent && _agent->isActive())
        _agent->stop();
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
    return uuid.toString(QUuid::WithoutBraces).toLower().toStdString();
}

void QtBluetoothChannel::_onDeviceSeen(const QBluetoothDeviceInfo& info)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QString id = _deviceIdOf(info);
    _seen[id] = info;
    const auto manufacturerData = info.manufacturerData();
    ChannelValue data;
    if (!manufacturerData.isEmpty())
        data = toBytes(manufacturerData.begin().value());
    _post(ChannelMap{{"type", "ScanResult"},
                     {"name", info.name().toStdString()},
                     {"deviceId", id.toStdString()},
                     {"manufacturerData", data},
                     {"rssi", static_cast<int>(info.rssi())}});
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
    _teardown();

    QBluetoothDeviceInfo info;
    if (const auto found = _seen.find(deviceId); found != _seen.end()) {
        info = found->second;
    } else {
        const QBluetoothAddress address(deviceId);
        if (address.isNull()) {
            _post(ChannelMap{{"type", "ConnectionState"}, {"deviceId", deviceId.toStdString()}, {"state", "disconnected"}});
            return failure("connect: unknown device " + deviceId.toStdString());
        }
        info = QBluetoothDeviceInfo(address, QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }

    _deviceId = deviceId;
    _linkUp = false;
    _controller = QLowEnergyController::createCentral(info, this);
    QLowEnergyController* controller = _controller;
    connect(controller, &QLowEnergyController::connected, this, [this] {
        _linkTimer->stop();
        _linkUp = true;
        _post(ChannelMap{{"type", "ConnectionState"}, {"deviceId", _deviceId.toStdString()}, {"state", "connected"}});
    });
    connect(controller, &QLowEnergyController::disconnected, this,
            [this] { _dropLink(QStringLiteral("the link was closed")); });
    // Every error of a central link ends it.
    connect(controller, &QLowEnergyController::errorOccurred, this, [this, controller] {
        log(QStringLiteral("Bluetooth link error: ") + controller->errorString());
        _dropLink(QStringLiteral("link error"));
    });
    connect(controller, &QLowEnergyController::discoveryFinished, this, &QtBluetoothChannel::_onServicesDiscovered);
    connect(controller, &QLowEnergyController::mtuChanged, this, [this](int mtu) { _post(ChannelMap{{"mtuConfig", mtu}}); });

    _linkTimer->disconnect(this);
    connect(_linkTimer, &QTimer::timeout, this, [this] { _dropLink(QStringLiteral("the connection attempt timed out")); });
    _linkTimer->start(_timeouts.connect);
    controller->connectToDevice();
    return success();
}

void QtBluetoothChannel::_dropLink(const QString& reason)
{
    const QString deviceId = _deviceId;
    _teardown();
    if (deviceId.isEmpty())
        return;
    log(QStringLiteral("Bluetooth link to %1 ended: %2").arg(deviceId, reason));
    _post(ChannelMap{{"type", "ConnectionState"}, {"deviceId", deviceId.toStdString()}, {"state", "disconnected"}});
}

void QtBluetoothChannel::_teardown()
{
    _deviceId.clear();
    _linkTimer->stop();
    if (_service) {
        _service->disconnect(this);
        _service->deleteLater();
        _service = nullptr;
    }
    if (_controller) {
        QLowEnergyController* controller = _controller;
        _controller = nullptr;
        controller->disconnect(this);
        if (controller->state() != QLowEnergyController::UnconnectedState)
            controller->disconnectFromDevice();
        controller->deleteLater();
    }
    _linkUp = false;
    _notifyMode.clear();
}

PlatformChannel::Result QtBluetoothChannel::_disconnect(const QString& deviceId)
{
    if (deviceId != _deviceId || !_controller)
        return success(); // no link to that device
    if (!_linkUp) {
        _dropLink(QStringLiteral("disconnection asked for while connecting"));
        return success();
    }
    // The controller reports the closed link; a link that does not close in time is dropped anyway.
    _linkTimer->disconnect(this);
    connect(_linkTimer, &QTimer::timeout, this, [this] { _dropLink(QStringLiteral("the link did not close in time")); });
    _linkTimer->start(_timeouts.disconnect);
    _controller->disconnectFromDevice();
    return success();
}

PlatformChannel::Result QtBluetoothChannel::_discoverServices(const QString& deviceId)
{
    if (deviceId != _deviceId || !_controller || !_linkUp)
        return failure("discoverServices: not connected to " + deviceId.toStdString());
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
    ChannelValue::StringList services;
    for (const QBluetoothUuid& uuid : _controller->services())
        services.push_back(_uuidText(uuid));
    _post(ChannelMap{{"ServiceState", "discovered"}, {"deviceId", _deviceId.toStdString()}, {"services", services}});
}

PlatformChannel::Result QtBluetoothChannel::_setNotifiable(const QString& deviceId, const ChannelMap& arguments)
{
    if (deviceId != _deviceId || !_controller || !_linkUp)
        return failure("setNotifiable: not connected to " + deviceId.toStdString());
    const std::string* service = textArgument(arguments, "service");
    const std::string* characteristic = textArgument(arguments, "characteristic");
    const std::string* property = textArgument(arguments, "bleInputProperty");
    if (!service || !characteristic)
        return failure("setNotifiable: \"service\" and \"characteristic\" must be texts");
    const QBluetoothUuid serviceUuid(QString::fromStdString(*service));
    const QBluetoothUuid characteristicUuid(QString::fromStdString(*characteristic));
    if (serviceUuid.isNull() || characteristicUuid.isNull())
        return failure("setNotifiable: malformed UUID");

    QByteArray mode = QLowEnergyCharacteristic::CCCDEnableIndication;
    if (property && *property == "notification")
        mode = QLowEnergyCharacteristic::CCCDEnableNotification;
    else if (property && *property == "disabled")
        mode = QLowEnergyCharacteristic::CCCDDisable;

    if (!_service || _service->serviceUuid() != serviceUuid) {
        if (_service) {
            _service->disconnect(this);
            _service->deleteLater();
        }
        _service = _controller->createServiceObject(serviceUuid, this);
        if (!_service)
            return failure("setNotifiable: the device has no service " + *service);
        QLowEnergyService* object = _service;
        connect(object, &QLowEnergyService::stateChanged, this, &QtBluetoothChannel::_onServiceStateChanged);
        connect(object, &QLowEnergyService::characteristicChanged, this,
                [this](const QLowEnergyCharacteristic& changed, const QByteArray& value) {
                    _post(ChannelMap{{"deviceId", _deviceId.toStdString()},
                                     {"characteristicValue", ChannelMap{{"characteristic", _uuidText(changed.uuid())},
                                                                        {"value", toBytes(value)}}}});
                });
        connect(object, &QLowEnergyService::descriptorWritten, this,
                [this](const QLowEnergyDescriptor& descriptor, const QByteArray& value) {
                    if (descriptor.type() != QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
                        return;
                    _reportNotifiable(value == QLowEnergyCharacteristic::CCCDDisable ? QStringLiteral("disabled")
                                                                                     : QStringLiteral("ready"));
                });
        connect(object, &QLowEnergyService::errorOccurred, this, [this](QLowEnergyService::ServiceError error) {
            log(QStringLiteral("Bluetooth service error %1").arg(static_cast<int>(error)));
            if (error == QLowEnergyService::DescriptorWriteError || error == QLowEnergyService::UnknownError)
                _reportNotifiable(QStringLiteral("failed"));
        });
    }
    _notifyCharacteristic = characteristicUuid;
    _notifyMode = mode;
    switch (_service->state()) {
    case QLowEnergyService::RemoteServiceDiscovered:
        _enableIndications();
        break;
    case QLowEnergyService::RemoteService:
        _service->discoverDetails();
        break;
    default:
        break; // the details are being discovered; stateChanged follows
    }
    return success();
}

void QtBluetoothChannel::_onServiceStateChanged(QLowEnergyService::ServiceState state)
{
    if (state == QLowEnergyService::RemoteServiceDiscovered && !_notifyMode.isEmpty())
        _enableIndications();
}

void QtBluetoothChannel::_enableIndications()
{
    const QByteArray mode = std::exchange(_notifyMode, {});
    if (!_service)
        return;
    const QLowEnergyCharacteristic characteristic = _service->characteristic(_notifyCharacteristic);
    const QLowEnergyDescriptor cccd =
        characteristic.isValid()
            ? characteristic.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration)
            : QLowEnergyDescriptor();
    if (!cccd.isValid()) {
        log(QStringLiteral("Bluetooth: no notify characteristic with a configuration descriptor"));
        _reportNotifiable(QStringLiteral("failed"));
        return;
    }
    _service->writeDescriptor(cccd, mode);
}

void QtBluetoothChannel::_reportNotifiable(const QString& state)
{
    _post(ChannelMap{{"type", "Notifiable"},
                     {"characteristic", _uuidText(_notifyCharacteristic)},
                     {"state", state.toStdString()}});
}

PlatformChannel::Result QtBluetoothChannel::_writeValue(const QString& deviceId, const ChannelMap& arguments)
{
    if (deviceId != _deviceId || !_linkUp)
        return failure("writeValue: not connected to " + deviceId.toStdString());
    const std::string* service = textArgument(arguments, "service");
    const std::string* characteristic = textArgument(arguments, "characteristic");
    const std::string* property = textArgument(arguments, "bleOutputProperty");
    const auto value = arguments.find("value");
    const Bytes* bytes = value == arguments.end() ? nullptr : value->second.asBytes();
    if (!service || !characteristic || !bytes)
        return failure("writeValue: needs texts \"service\" and \"characteristic\" and bytes \"value\"");
    if (!_service || _service->serviceUuid() != QBluetoothUuid(QString::fromStdString(*service)) ||
        _service->state() != QLowEnergyService::RemoteServiceDiscovered)
        return failure("writeValue: the service is not ready");
    const QLowEnergyCharacteristic target = _service->characteristic(QBluetoothUuid(QString::fromStdString(*characteristic)));
    if (!target.isValid())
        return failure("writeValue: the device has no characteristic " + *characteristic);
    const auto mode = property && *property == "withResponse" ? QLowEnergyService::WriteWithResponse
                                                              : QLowEnergyService::WriteWithoutResponse;
    _service->writeCharacteristic(target, QByteArray(reinterpret_cast<const char*>(bytes->data()),
                                                     static_cast<qsizetype>(bytes->size())),
                                  mode);
    return success();
}

} // namespace korvell
