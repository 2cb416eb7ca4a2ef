#include "core/link/bluetooth_le_communicator.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/link/bluetooth_le.h"
#include "core/protocol/message_center.h"
#include "core/util/console.h"

#include <algorithm>
#include <utility>

namespace korvell {

BluetoothLECommunicator& BluetoothLECommunicator::instance()
{
    // Lives until the process ends, like the link it drives.
    if (!_instance)
        _instance = new BluetoothLECommunicator();
    return *_instance;
}

BluetoothLECommunicator::BluetoothLECommunicator()
{
    _registerHandlers();
    Communicator::setCurrent(this);
}

void BluetoothLECommunicator::_registerHandlers()
{
    BluetoothLE::setConnectionHandler(
        [this](const std::string& deviceId, BlueConnectionState state) { _handleConnectionChange(deviceId, state); });
    BluetoothLE::setServiceHandler(
        [this](const std::string& deviceId, const std::string& service) { _handleServiceDiscovery(deviceId, service); });
    BluetoothLE::setNotifiableHandler(
        [this](const std::string& characteristic, bool ready) { _handleNotifiableChange(characteristic, ready); });
    BluetoothLE::setValueHandler([this](const std::string& deviceId, const std::string& characteristic,
                                        const Bytes& value) { _handleValueChange(deviceId, characteristic, value); });
}

void BluetoothLECommunicator::connect(const std::string& deviceId)
{
    _deviceId = deviceId;
    BluetoothLE::connect(deviceId);
}

void BluetoothLECommunicator::disconnect()
{
    if (_deviceId)
        BluetoothLE::disconnect(*_deviceId);
}

void BluetoothLECommunicator::startScan(std::function<void(const ScanResult&)> onResult)
{
    // Replacing the subscription cancels the earlier one, so a closed dialog's
    // handler is never called again.
    _scanSubscription = BluetoothLE::scanResultStream().listen(std::move(onResult));
    BluetoothLE::startScan();
}

void BluetoothLECommunicator::stopListen() { _scanSubscription.cancel(); }

bool BluetoothLECommunicator::sendData(const Bytes& frame, bool secret)
{
    if (!secret)
        consoleLine("sendData: " + toHex(frame));
    if (_deviceId) {
        _queue.push_back(Frame{frame, secret});
        send();
    }
    return true;
}

void BluetoothLECommunicator::send()
{
    if (_sending || _queue.empty())
        return;
    _sending = true;
    _frame = std::move(_queue.front());
    _queue.pop_front();
    write20Bytes(0);
}

void BluetoothLECommunicator::write20Bytes(std::size_t offset)
{
    if (!_deviceId) {
        _abandonFrames();
        return;
    }
    if (offset >= _frame.bytes.size()) {
        _finishFrame();
        return;
    }
    const std::size_t length = std::min(kPieceSize, _frame.bytes.size() - offset);
    const Bytes piece(_frame.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      _frame.bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    if (!_frame.secret)
        consoleLine("write20Bytes: " + toHex(piece));
    BluetoothLE::writeValue(*_deviceId, piece);

    // The DSP needs the pause after every piece, the last one included, so the
    // next frame also starts at least 10 ms later.
    const std::uint64_t generation = _writeGeneration;
    _pause = Scheduler::current().startTimer(kPiecePause, [this, generation, next = offset + length] {
        if (generation != _writeGeneration)
            return;
        _pause = Scheduler::kNoTimer;
        write20Bytes(next);
    });
}

void BluetoothLECommunicator::_finishFrame()
{
    _frame = Frame{};
    _sending = false;
    send();
}

void BluetoothLECommunicator::_abandonFrames()
{
    ++_writeGeneration;
    if (_pause != Scheduler::kNoTimer)
        Scheduler::current().cancel(std::exchange(_pause, Scheduler::kNoTimer));
    _frame = Frame{};
    _sending = false;
    _queue.clear();
}

void BluetoothLECommunicator::reset()
{
    // The pause timer may belong to a scheduler that is gone; it is only
    // forgotten (the generation makes it harmless), never cancelled here.
    ++_writeGeneration;
    _pause = Scheduler::kNoTimer;
    _frame = Frame{};
    _sending = false;
    _queue.clear();
    _deviceId.reset();
    _scanSubscription.cancel();
    _registerHandlers();
    Communicator::setCurrent(this);
}

void BluetoothLECommunicator::_handleConnectionChange(const std::string& deviceId, BlueConnectionState state)
{
    if (state == BlueConnectionState::connected) {
        TopicBus::instance().publish(topics::kConnection, 1);
        BluetoothLE::discoverServices(deviceId);
        return;
    }
    consoleLine("断开连接：" + deviceId);
    // A late report about an earlier device leaves the link being set up alone.
    if (!_deviceId || *_deviceId == deviceId) {
        _deviceId.reset();
        _abandonFrames();
        // Part of a frame from the lost link can never be completed; left in the
        // buffer it would swallow the first frames of the next connection.
        MessageCenter::clearBuffer();
    }
    TopicBus::instance().publish(topics::kConnection, 0);
}

void BluetoothLECommunicator::_handleServiceDiscovery(const std::string& deviceId, const std::string& service)
{
    consoleLine("_handleServiceDiscovery " + deviceId + ", " + service);
    if (service != BluetoothLE::kServiceUuid)
        return;
    consoleLine("*** " + service);
    BluetoothLE::setNotifiable(deviceId);
}

void BluetoothLECommunicator::_handleNotifiableChange(const std::string& characteristic, bool ready)
{
    consoleLine("_handleNotifiableChange " + characteristic + ", " + (ready ? "true" : "false"));
    if (ready)
        TopicBus::instance().publish(topics::kConnection, 2);
}

void BluetoothLECommunicator::_handleValueChange(const std::string& deviceId, const std::string& characteristic,
                                                 const Bytes& value)
{
    if (consoleVerbose())
        consoleLine("_handleValueChange " + deviceId + ", " + characteristic + ", " + toHex(value));
    MessageCenter::onReceive(value);
}

} // namespace korvell
