/*
 * Changes the outputs' mutes and the solo flags laid over them. A mute passes through _send, which
 * stores and sends it together, while a solo flag is only stored. DataCenter::mutesBeforeSolo
 * links the two: setSolo fills it when the first solo goes on and reads it back when a solo goes
 * off. The editors open their EditScope before the first write and notify once, after the last.
 */
#include "core/models/mute.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/mute_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

#include <algorithm>

namespace korvell {

namespace {
// A solo or ALL PLAY may touch every mute and every solo flag.
std::vector<ParameterId> allMutesAndSolos()
{
    std::vector<ParameterId> ids;
    for (int output = 0; output < kOutputCount; ++output) {
        ids.push_back(ParameterId{Parameter::Mute, output});
        ids.push_back(ParameterId{Parameter::Solo, output});
    }
    return ids;
}
} // namespace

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
    // The array is indexed without a check, so callers pass an output already in range.
    DataCenter::mutes[output] = muted;
    MessageCenter::sendMessage(MuteMessage(output, muted));
}

void Mute::set(int output, bool muted)
{
    if (!indexInRange(output, kOutputCount, "mute output"))
        return;
    const EditScope scope({ParameterId{Parameter::Mute, output}}, false);
    _send(output, muted ? 1 : 0);
    notify();
}

void Mute::setSolo(int output, bool solo)
{
    if (!indexInRange(output, kOutputCount, "solo output"))
        return;
    const EditScope scope(allMutesAndSolos(), false);
    const bool anySolo = std::find(DataCenter::solos.begin(), DataCenter::solos.end(), true) != DataCenter::solos.end();
    // The copy must be taken before the loop below overwrites the mutes. If only output 0 is
    // muted, solo on 2 remembers that; moving the solo to 3 finds a flag set and keeps the same
    // copy.
    if (solo && !anySolo)
        DataCenter::mutesBeforeSolo = DataCenter::mutes;
    // Switching off a solo that is not on restores nothing, so an old copy cannot overwrite the
    // present mutes.
    if (!solo && DataCenter::solos[output]) {
        // The mutes of before the solo; kept, so an undone switch-off can be switched off again.
        for (int other = 0; other < kOutputCount; ++other)
            if (DataCenter::mutes[other] != DataCenter::mutesBeforeSolo[other])
                _send(other, DataCenter::mutesBeforeSolo[other]);
    }
    if (solo) {
        for (int other = 0; other < kOutputCount; ++other) {
            // Clearing every flag here and setting one after the loop leaves exactly one output on
            // solo.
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
    const EditScope scope(allMutesAndSolos(), false);
    for (int output = 0; output < kOutputCount; ++output) {
        // With no flag left, the next solo takes a new copy of the mutes.
        DataCenter::solos[output] = false;
        if (DataCenter::mutes[output] == 1)
            _send(output, 0);
    }
    notify();
}

void Mute::restoreSolo(int output, bool solo)
{
    if (!indexInRange(output, kOutputCount, "solo output"))
        return;
    const EditScope scope({ParameterId{Parameter::Solo, output}}, false);
    DataCenter::solos[output] = solo;
    notify();
}

} // namespace korvell
