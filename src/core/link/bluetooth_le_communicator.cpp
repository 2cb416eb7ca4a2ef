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
    _offset = 0;
    // Two pieces are never closer than the pause, across frames too.
    const auto left = _pauseLeft();
    if (left.count() > 0)
        _schedulePiece(Scheduler::current().preciseNow() + left);
    else
        _writePiece();
}

void BluetoothLECommunicator::_schedulePiece(std::chrono::microseconds at)
{
    const std::uint64_t generation = _writeGeneration;
    _pace = Scheduler::current().startTimerAt(at, [this, generation] {
        if (generation == _writeGeneration)
            _paceTick();
    });
}

void BluetoothLECommunicator::_paceTick()
{
    _pace = Scheduler::kNoTimer;
    if (!_deviceId) {
        _abandonFrames();
        return;
    }
    // The DSP needs the pause after every piece, the last one included, so the
    // next frame also starts a tick later.
    while (_offset >= _frame.bytes.size()) {
        if (_queue.empty()) {
            _finishFrames();
            return;
        }
        _frame = std::move(_queue.front());
        _queue.pop_front();
        _offset = 0;
    }
    _writePiece();
}

std::chrono::microseconds BluetoothLECommunicator::_pauseLeft() const
{
    const Scheduler& scheduler = Scheduler::current();
    if (!_lastWrite || _lastWrite->scheduler != scheduler.serial())
        return std::chrono::microseconds{0};
    return _lastWrite->at + kPiecePause - scheduler.preciseNow();
}

void BluetoothLECommunicator::_writePiece()
{
    Scheduler& scheduler = Scheduler::current();
    if (_offset >= _frame.bytes.size()) {
        // An empty frame: nothing to write, its tick is its pause.
        _schedulePiece(scheduler.preciseNow() + kPiecePause);
        return;
    }
    const std::size_t length = std::min(kPieceSize, _frame.bytes.size() - _offset);
    const auto begin = _frame.bytes.begin() + static_cast<std::ptrdiff_t>(_offset);
    const Bytes piece(begin, begin + static_cast<std::ptrdiff_t>(length));
    const bool secret = _frame.secret; // the write may end the frame (a lost link)
    // The piece leaves when the write starts; what the call itself takes is
    // local work inside the pause. The next piece is due a pause after this
    // one: a piece the event loop made late costs its own lateness and no more,
    // and an on-time one keeps the schedule (piece k at the first + k * 10 ms).
    const auto at = scheduler.preciseNow();
    _lastWrite = LastWrite{scheduler.serial(), at};
    _schedulePiece(at + kPiecePause);
    BluetoothLE::writeValue(*_deviceId, piece);
    _offset += length;
    // Logged after the write, so the console never delays a piece.
    if (!secret)
        consoleLine("write20Bytes: " + toHex(piece));
}

void BluetoothLECommunicator::_finishFrames()
{
    if (_pace != Scheduler::kNoTimer)
        Scheduler::current().cancel(std::exchange(_pace, Scheduler::kNoTimer));
    _frame = Frame{};
    _offset = 0;
    _sending = false;
}

void BluetoothLECommunicator::_abandonFrames()
{
    ++_writeGeneration;
    _finishFrames();
    _queue.clear();
}

void BluetoothLECommunicator::reset()
{
    // The pause timer may belong to a scheduler that is gone; it is only
    // forgotten (the generation makes it harmless), never cancelled here.
    ++_writeGeneration;
    _pace = Scheduler::kNoTimer;
    _lastWrite.reset();
    _frame = Frame{};
    _offset = 0;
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
