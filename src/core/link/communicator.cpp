/*
 * Routes frames to whichever transport is registered, and clears that registration when the
 * transport is destroyed.
 */
#include "core/link/communicator.h"

#include "core/util/console.h"

namespace korvell {

Communicator::~Communicator()
{
    // A replaced transport must not unregister its successor.
    if (_current == this)
        _current = nullptr;
}

bool Communicator::send(const Bytes& frame, bool secret)
{
    if (!_current) {
        consoleLine(secret ? std::string("no transport, secret frame dropped")
                           : "no transport, frame dropped: " + toHex(frame));
        return false;
    }
    return _current->sendData(frame, secret);
}

} // namespace korvell
