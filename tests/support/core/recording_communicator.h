#pragma once

#include "core/link/communicator.h"

#include <vector>

namespace korvell {

// A transport that keeps every frame handed to it; registers itself as current
// while alive.
class RecordingCommunicator : public Communicator {
public:
    struct Sent {
        Bytes frame;
        bool secret;
    };

    RecordingCommunicator();
    ~RecordingCommunicator() override;

    bool sendData(const Bytes& frame, bool secret) override;

    std::vector<Sent> sent;

private:
    Communicator* _previous;
};

} // namespace korvell
