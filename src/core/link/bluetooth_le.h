#pragma once

#include "core/link/blue_connection_state.h"
#include "core/link/platform_channel.h"
#include "core/link/scan_result.h"
#include "core/util/broadcast.h"
#include "core/util/bytes.h"

#include <functional>
#include <string>
#include <vector>

namespace korvell {

// The only door to the native Bluetooth LE central: calls go out to the
// platform channel, its events come back and are handed to the installed
// handlers and streams. Every operation is class-level and runs on the UI
// thread. A failed call is logged with its operation's name.
class BluetoothLE : private PlatformChannelListener {
public:
    static constexpr char kServiceUuid[] = "0000ae00-0000-1000-8000-00805f9b34fb";
    static constexpr char kWriteCharacteristic[] = "0000ae01-0000-1000-8000-00805f9b34fb";
    static constexpr char kNotifyCharacteristic[] = "0000ae02-0000-1000-8000-00805f9b34fb";

    using ConnectionHandler = std::function<void(const std::string& deviceId, BlueConnectionState state)>;
    using ServiceHandler = std::function<void(const std::string& deviceId, const std::string& service)>;
    using ValueHandler =
        std::function<void(const std::string& deviceId, const std::string& characteristic, const Bytes& value)>;
    using NotifiableHandler = std::function<void(const std::string& characteristic, bool ready)>;
    using AvailabilityCallback = std::function<void(bool available)>;

    BluetoothLE(const BluetoothLE&) = delete;
    BluetoothLE& operator=(const BluetoothLE&) = delete;

    // Installs the backend (not owned) and listens to its events; nullptr
    // detaches, after which calls are logged and dropped. Called by main and by
    // tests before first use.
    static void setPlatformChannel(PlatformChannel* channel);
    static PlatformChannel* platformChannel();

    // Asks whether the adapter can be used; onAnswer hears it later. A failed
    // call, a missing answer or a missing backend count as false.
    static void isAvailable(AvailabilityCallback onAnswer);
    static void startScan();
    static void stopScan();
    static void connect(const std::string& deviceId);
    static void disconnect(const std::string& deviceId);
    static void discoverServices(const std::string& deviceId);
    // Enables indications on the DSP's notify characteristic.
    static void setNotifiable(const std::string& deviceId);
    // Writes without response to the DSP's write characteristic; not awaited.
    static void writeValue(const std::string& deviceId, const Bytes& value);

    // One handler of each kind; an empty function removes it.
    static void setConnectionHandler(ConnectionHandler handler);
    static void setServiceHandler(ServiceHandler handler);
    static void setValueHandler(ValueHandler handler);
    static void setNotifiableHandler(NotifiableHandler handler);

    // One ScanResult per well-formed scan event.
    static Broadcast<ScanResult>& scanResultStream() { return _scanResultController; }
    // The negotiated MTU whenever the platform reports it.
    static Broadcast<int>& mtuConfigStream() { return _mtuConfigController; }

private:
    BluetoothLE() = default;
    static BluetoothLE& _get();

    // The backend, or nullptr after logging that operation could not be called.
    static PlatformChannel* _backend(const char* operation);
    // Logs a failed reply under the operation's name; the arguments are never
    // logged: a written value may carry the connect password.
    static PlatformChannel::ReplyHandler _logged(const char* operation);

    void onScanResult(const ScanResult& result) override;
    void onConnectionState(const std::string& deviceId, BlueConnectionState state) override;
    void onServicesDiscovered(const std::string& deviceId, const std::vector<std::string>& services) override;
    void onNotifiable(const std::string& characteristic, bool ready) override;
    void onCharacteristicValue(const std::string& deviceId, const std::string& characteristic,
                               const Bytes& value) override;
    void onMtuChanged(int mtu) override;

    static inline BluetoothLE* _instance = nullptr;
    static inline Broadcast<ScanResult> _scanResultController;
    static inline Broadcast<int> _mtuConfigController;

    PlatformChannel* _channel = nullptr;
    ConnectionHandler _connectionHandler;
    ServiceHandler _serviceHandler;
    ValueHandler _valueHandler;
    NotifiableHandler _notifiableHandler;
};

} // namespace korvell
