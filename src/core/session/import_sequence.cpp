#include "core/session/import_sequence.h"

#include "core/bus/topics.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/models/device.h"
#include "core/protocol/v2/import_message.h"
#include "core/protocol/message_center.h"
#include "core/store/device_baseline.h"

#include <utility>

namespace korvell {

static_assert(ImportSequence::kSliceCount == ImportMessage::kSliceCount);

const std::chrono::milliseconds ImportSequence::kPiecePause = BluetoothLECommunicator::kPiecePause;

ImportSequence::ImportSequence(Progress onAcknowledged) : _onAcknowledgedCallback(std::move(onAcknowledged)) {}

int ImportSequence::pieces(int slice)
{
    if (slice < 0 || slice >= kSliceCount)
        return 0;
    constexpr auto kPiece = BluetoothLECommunicator::kPieceSize;
    const std::size_t length = ImportMessage(slice, DeviceParameterSet::storedValues()).build().size();
    return static_cast<int>((length + kPiece - 1) / kPiece);
}

void ImportSequence::start()
{
    _acknowledged = 0;
    _acknowledgement = TopicSubscription(topics::kImport, [this](int) { _onAcknowledged(); });
    _sendSlice(0);
}

void ImportSequence::stop() { _acknowledgement.reset(); }

void ImportSequence::_onAcknowledged()
{
    if (complete() || !_acknowledgement.active())
        return;
    // The listener may end the import (and drop the last owner) while it is told.
    const auto keep = weak_from_this().lock();
    ++_acknowledged;
    _sendSlice(_acknowledged);
    if (complete())
        _acknowledgement.reset();
    if (_onAcknowledgedCallback)
        _onAcknowledgedCallback(_acknowledged);
    if (complete()) {
        // The DSP took the whole store.
        DeviceBaseline::inStep();
        Device::refresh();
    }
}

// Each slice is made from the store as it is when the slice goes out.
void ImportSequence::_sendSlice(int slice)
{
    MessageCenter::sendMessage(ImportMessage(slice, DeviceParameterSet::storedValues()));
}

} // namespace korvell
