#include "core/models/mute.h"

#include "core/models/editor_arguments.h"
#include "core/protocol/message/mute_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

bool Mute::get(int output) const
{
    return indexInRange(output, kOutputCount, "mute output") && DataCenter::mutes[output] == 1;
}

bool Mute::getSolo(int output) const
{
    return indexInRange(output, kOutputCount, "solo output") && DataCenter::solos[output];
}

void Mute::_send(int output, int muted)
{
    DataCenter::mutes[output] = muted;
    MessageCenter::sendMessage(MuteMessage(output));
}

void Mute::set(int output, bool muted)
{
    if (!indexInRange(output, kOutputCount, "mute output"))
        return;
    _send(output, muted ? 1 : 0);
    notify();
}

void Mute::setSolo(int output, bool solo)
{
    if (!indexInRange(output, kOutputCount, "solo output"))
        return;
    if (solo) {
        for (int other = 0; other < kOutputCount; ++other) {
            DataCenter::solos[other] = false;
            if (other != output && DataCenter::mutes[other] == 0)
                _send(other, 1);
        }
        _send(output, 0);
    }
    DataCenter::solos[output] = solo;
    notify();
}

void Mute::allPlay()
{
    for (int output = 0; output < kOutputCount; ++output) {
        DataCenter::solos[output] = false;
        if (DataCenter::mutes[output] == 1)
            _send(output, 0);
    }
    notify();
}

} // namespace korvell
