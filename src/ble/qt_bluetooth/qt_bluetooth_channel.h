#pragma once

#include "core/link/platform_channel.h"

#include <QBluetoothDeviceInfo>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <map>

class QBluetoothDeviceDiscoveryAgent;
class QTimer;

namespace korvell {

// The BLE platform channel on Qt Bluetooth (BlueZ over D-Bus on Linux, the
// native stacks elsewhere): LE discovery, one central link at a time, the DSP's
// GATT service with indications on its notify characteristic and writes without
// response on its write characteristic. Replies and events are posted to the
// event loop, never delivered inside invokeMethod. Platform errors are logged
// and end as events: a link that fails or times out ends as "disconnected".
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

    void invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply) override;
    void setMessageHandler(MessageHandler handler) override;

private:
    Result _call(const std::string& method, const ChannelMap& arguments);
    Result _isAvailable();
    Result _startScan();
    Result _stopScan();
    Result _connect(const QString& deviceId);
    Result _disconnect(const QString& deviceId);
    Result _discoverServices(const QString& deviceId);
    Result _setNotifiable(const QString& deviceId, const ChannelMap& arguments);
    Result _writeValue(const QString& deviceId, const ChannelMap& arguments);

    void _onDeviceSeen(const QBluetoothDeviceInfo& info);
    void _onServicesDiscovered();
    void _onServiceStateChanged(QLowEnergyService::ServiceState state);
    void _enableIndications();
    // Tears the link down and reports "disconnected" once per link.
    void _dropLink(const QString& reason);
    // Tears the link down without a report.
    void _teardown();
    void _reportNotifiable(const QString& state);

    // Posts an event map to the handler through the event loop, keeping order.
    void _post(ChannelMap event);
    static QString _deviceIdOf(const QBluetoothDeviceInfo& info);
    static std::string _uuidText(const QBluetoothUuid& uuid);

    MessageHandler _handler;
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
