#pragma once

#include "core/link/platform_channel.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>

class QBluetoothDeviceDiscoveryAgent;
class QTimer;

namespace korvell {

// The BLE platform channel on Qt Bluetooth (BlueZ over D-Bus on Linux, the
// native stacks elsewhere): LE discovery, one central link at a time, the DSP's
// GATT service with indications on its notify characteristic and writes without
// response on its write characteristic. Replies and events are posted to the
// event loop, never delivered inside the call. Platform errors are logged and
// end as events: a link that fails or times out ends as disconnected.
class QtBluetoothChannel : public QObject, public PlatformChannel {
    Q_OBJECT

public:
    struct Timeouts {
        // How long a connection attempt may take before it is given up.
        std::chrono::milliseconds connect{20000};
        // How long a requested disconnection may take before the link is dropped anyway.
        std::chrono::milliseconds disconnect{3000};
    };

    explicit QtBluetoothChannel(QObject* parent = nullptr);
    explicit QtBluetoothChannel(Timeouts timeouts, QObject* parent = nullptr);
    ~QtBluetoothChannel() override;

    void isAvailable(AvailabilityHandler onAnswer) override;
    void startScan(ReplyHandler onReply) override;
    void stopScan(ReplyHandler onReply) override;
    void connect(const std::string& deviceId, ReplyHandler onReply) override;
    void disconnect(const std::string& deviceId, ReplyHandler onReply) override;
    void discoverServices(const std::string& deviceId, ReplyHandler onReply) override;
    void setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply) override;
    void writeValue(const Characteristic& target, const Bytes& value, WriteMode mode, ReplyHandler onReply) override;
    void setListener(PlatformChannelListener* listener) override { _listener = listener; }

private:
    bool _isAvailable() const;
    Result _startScan();
    Result _connect(const QString& deviceId);
    Result _disconnect(const QString& deviceId);
    Result _discoverServices(const QString& deviceId);
    Result _setNotifiable(const Characteristic& target, NotifyMode mode);
    Result _writeValue(const Characteristic& target, const Bytes& value, WriteMode mode);
    // Posts the reply through the event loop; a call on an empty device id fails.
    void _reply(ReplyHandler onReply, Result result);

    void _onDeviceSeen(const QBluetoothDeviceInfo& info);
    void _onServicesDiscovered();
    void _onServiceStateChanged(QLowEnergyService::ServiceState state);
    void _enableIndications();
    // Tears the link down and reports "disconnected" once per link.
    void _dropLink(const QString& reason);
    // Tears the link down without a report.
    void _teardown();
    void _reportNotifiable(bool ready);

    // Posts an event to the listener through the event loop, keeping order.
    void _post(std::function<void(PlatformChannelListener&)> event);
    void _postConnectionState(const QString& deviceId, BlueConnectionState state);
    static QString _deviceIdOf(const QBluetoothDeviceInfo& info);
    static std::string _uuidText(const QBluetoothUuid& uuid);

    PlatformChannelListener* _listener = nullptr;
    QBluetoothDeviceDiscoveryAgent* _agent = nullptr;
    std::map<QString, QBluetoothDeviceInfo> _seen;

    QString _deviceId; // the device of the current link attempt, or empty
    QPointer<QLowEnergyController> _controller;
    QPointer<QLowEnergyService> _service; // the DSP's service once asked for
    QBluetoothUuid _notifyCharacteristic;
    QByteArray _notifyMode; // the CCCD value to write once the service details are known
    bool _linkUp = false;
    Timeouts _timeouts;
    QTimer* _linkTimer = nullptr; // connect and disconnect deadlines
};

} // namespace korvell
