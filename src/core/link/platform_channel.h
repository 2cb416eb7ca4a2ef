#pragma once

#include "core/link/channel_value.h"

#include <functional>
#include <string>

namespace korvell {

// The BLE platform channel: method calls on "bluetoothle/method" and event maps
// on "bluetoothle/message". The Qt Bluetooth backend and the virtual DSP
// implement it; tests use a fake that records calls and injects events.
// Replies and events are delivered on the UI thread, never inside invokeMethod.
class PlatformChannel {
public:
    struct Result {
        bool ok = true;
        ChannelValue value; // the reply; none for methods that answer nothing
        std::string error;  // why the call failed, when !ok
    };
    using ReplyHandler = std::function<void(const Result&)>;
    using MessageHandler = std::function<void(const ChannelMap&)>;

    static constexpr char kMethodChannel[] = "bluetoothle/method";
    static constexpr char kMessageChannel[] = "bluetoothle/message";

    virtual ~PlatformChannel() = default;

    // Calls a method with its argument map; onReply (may be empty) hears the
    // result later.
    virtual void invokeMethod(const std::string& method, const ChannelMap& arguments, ReplyHandler onReply) = 0;
    // Installs the one receiver of the backend's event maps.
    virtual void setMessageHandler(MessageHandler handler) = 0;
};

} // namespace korvell
