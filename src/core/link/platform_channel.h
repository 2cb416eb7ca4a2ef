#pragma once

#include "core/link/platform_channel_listener.h"
#include "core/util/bytes.h"

#include <functional>
#include <string>

namespace korvell {

// The BLE platform channel: the operations of a Bluetooth LE central and the
// events it reports to its one listener. The Qt Bluetooth backend and the
// virtual DSP implement it; tests use a fake that records calls and injects
// events. Replies and events are delivered on the UI thread, never inside the
// call that caused them.
class PlatformChannel {
public:
    struct Result {
        bool ok = true;
        std::string error; // why the call failed, when !ok
    };
    using ReplyHandler = std::function<void(const Result&)>;
    // available is false whenever the call failed.
    using AvailabilityHandler = std::function<void(const Result&, bool available)>;

    // The GATT characteristic a call addresses on a linked device.
    struct Characteristic {
        std::string deviceId;
        std::string service;
        std::string characteristic;
    };
    enum class NotifyMode { indication, notification, disabled };
    enum class WriteMode { withoutResponse, withResponse };

    virtual ~PlatformChannel() = default;

    // Each onReply (may be empty) hears the outcome of its call later.
    virtual void isAvailable(AvailabilityHandler onAnswer) = 0;
    virtual void startScan(ReplyHandler onReply) = 0;
    virtual void stopScan(ReplyHandler onReply) = 0;
    virtual void connect(const std::string& deviceId, ReplyHandler onReply) = 0;
    virtual void disconnect(const std::string& deviceId, ReplyHandler onReply) = 0;
    virtual void discoverServices(const std::string& deviceId, ReplyHandler onReply) = 0;
    virtual void setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply) = 0;
    virtual void writeValue(const Characteristic& target, const Bytes& value, WriteMode mode,
                            ReplyHandler onReply) = 0;

    // Installs the one receiver of the events (not owned); nullptr removes it.
    virtual void setListener(PlatformChannelListener* listener) = 0;
};

} // namespace korvell
