#pragma once

#include "ble/virtual_dsp/virtual_dsp.h"
#include "core/link/platform_channel.h"

#include <functional>
#include <memory>
#include <string>

namespace korvell {

// The BLE platform channel with a virtual DSP behind it in place of a radio:
// its scan finds the one device, connecting, service discovery and enabling
// indications answer with the events of a real backend, written values go to
// the device and its notifications come back as value events. Replies and
// events arrive through Scheduler::current(), never inside the call.
class VirtualDspChannel : public PlatformChannel {
public:
    static constexpr char kService[] = "0000ae00-0000-1000-8000-00805f9b34fb";
    static constexpr char kWriteCharacteristic[] = "0000ae01-0000-1000-8000-00805f9b34fb";
    static constexpr char kNotifyCharacteristic[] = "0000ae02-0000-1000-8000-00805f9b34fb";
    static constexpr char kGenericAccessService[] = "00001800-0000-1000-8000-00805f9b34fb";

    explicit VirtualDspChannel(VirtualDspSettings settings = {}, VirtualDspState state = {});
    ~VirtualDspChannel() override;

    void isAvailable(AvailabilityHandler onAnswer) override;
    void startScan(ReplyHandler onReply) override;
    void stopScan(ReplyHandler onReply) override;
    void connect(const std::string& deviceId, ReplyHandler onReply) override;
    void disconnect(const std::string& deviceId, ReplyHandler onReply) override;
    void discoverServices(const std::string& deviceId, ReplyHandler onReply) override;
    void setNotifiable(const Characteristic& target, NotifyMode mode, ReplyHandler onReply) override;
    void writeValue(const Characteristic& target, const Bytes& value, WriteMode mode, ReplyHandler onReply) override;
    void setListener(PlatformChannelListener* listener) override { _listener = listener; }

    VirtualDsp& device() { return _device; }
    const VirtualDsp& device() const { return _device; }
    bool scanning() const { return _scanning; }
    bool linked() const { return _device.connected(); }
    // The device loses the link (out of range, powered off): the host hears "disconnected".
    void dropLink();

private:
    // Runs action after the link's event delay, unless the channel is gone by then.
    void later(std::function<void()> action);
    void reply(const ReplyHandler& onReply, PlatformChannel::Result result = {});
    void fail(const ReplyHandler& onReply, const std::string& operation, const std::string& error);
    // Hands an event to the listener, if there is one.
    void sendEvent(const std::function<void(PlatformChannelListener&)>& event) const;
    void sendConnectionState(BlueConnectionState state) const;
    // Why a call on the device cannot work, or empty.
    std::string checkDevice(const std::string& deviceId) const;
    // Why a call on the characteristic cannot work, or empty.
    std::string checkTarget(const Characteristic& target, const char* characteristic) const;

    // Sends one advertisement and, while the scan of this generation runs, the next after the interval.
    void advertise(int generation);
    void connectDevice();
    void disconnectDevice();

    VirtualDsp _device;
    PlatformChannelListener* _listener = nullptr;
    bool _scanning = false;
    int _scanGeneration = 0;
    int _advertisements = 0;
    bool _connecting = false;
    std::shared_ptr<VirtualDspChannel*> _self;
};

} // namespace korvell
