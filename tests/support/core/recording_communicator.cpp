/*
 * Records sent frames and reports success; the destructor restores the previous communicator, so
 * nested instances must be destroyed in reverse order.
 */
#include "support/core/recording_communicator.h"

namespace korvell {

RecordingCommunicator::RecordingCommunicator() : _previous(Communicator::current()) { Communicator::setCurrent(this); }

RecordingCommunicator::~RecordingCommunicator() { Communicator::setCurrent(_previous); }

bool RecordingCommunicator::sendData(const Bytes& frame, bool secret)
{
    sent.push_back({frame, secret});
    return true;
}

} // namespace korvell
