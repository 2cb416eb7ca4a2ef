#pragma once

#include "core/util/bytes.h"

namespace korvell {

// The transport role: takes built frames to the DSP. There is one transport per
// run; it registers itself as current when it is created.
class Communicator {
public:
    virtual ~Communicator();

    // The registered transport, or null until one registers.
    static Communicator* current() { return _current; }
    // Registers (or, with null, removes) the transport that send() uses.
    static void setCurrent(Communicator* communicator) { _current = communicator; }

    // Hands the frame to the current transport; with none, the frame is logged
    // (unless secret) and dropped, and the result is false.
    static bool send(const Bytes& frame, bool secret = false);

    // Queues one frame for the DSP. A secret frame carries the connect password:
    // the transport writes no console line with its bytes.
    virtual bool sendData(const Bytes& frame, bool secret) = 0;

protected:
    Communicator() = default;

private:
    static inline Communicator* _current = nullptr;
};

} // namespace korvell
