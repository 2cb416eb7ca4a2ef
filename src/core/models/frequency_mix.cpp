/*
 * Reads and edits the three integers of the working mode's frequency mix: the switch, then the
 * front and rear levels. Each editor opens an EditScope naming the fields it may change before it
 * writes, then goes through _store, which puts one value in the store, sends all three in one
 * message and notifies.
 */
#include "core/models/frequency_mix.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/frequency_mix_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

namespace {
constexpr int kOn = 0;
constexpr int kFront = 1;
constexpr int kRear = 2;
constexpr int kNewTurnLevel = 255;
} // namespace

bool FrequencyMix::isOn() const { return DataCenter::activeMode.frequencyMix[kOn] == 1; }

double FrequencyMix::front() const { return DataCenter::activeMode.frequencyMix[kFront]; }

double FrequencyMix::rear() const { return DataCenter::activeMode.frequencyMix[kRear]; }

std::vector<ParameterId> FrequencyMix::_fields()
{
    return {ParameterId{Parameter::FrequencyMixOn}, ParameterId{Parameter::FrequencyMixFront},
            ParameterId{Parameter::FrequencyMixRear}};
}

void FrequencyMix::_store(int index, int value)
{
    DataCenter::activeMode.frequencyMix[index] = value;
    send();
    notify();
}

void FrequencyMix::turn(bool on)
{
    const EditScope scope(_fields(), false);
    _store(kOn, on ? 1 : 0);
}

void FrequencyMix::newTurn(bool on)
{
    const EditScope scope(_fields(), false);
    // Both levels are in the store before _store sends, so a single message carries the new switch
    // and the new levels together.
    DataCenter::activeMode.frequencyMix[kFront] = kNewTurnLevel;
    DataCenter::activeMode.frequencyMix[kRear] = kNewTurnLevel;
    _store(kOn, on ? 1 : 0);
}

void FrequencyMix::setFront(double v)
{
    const EditScope scope({ParameterId{Parameter::FrequencyMixFront}}, true);
    // When scaledTruncated yields no value, nothing is stored, sent or notified; 40.9 is stored as
    // 40.
    if (const std::optional<int> stored = scaledTruncated(v, 1.0, "front mix"))
        _store(kFront, *stored);
}

void FrequencyMix::setRear(double v)
{
    const EditScope scope({ParameterId{Parameter::FrequencyMixRear}}, true);
    if (const std::optional<int> stored = scaledTruncated(v, 1.0, "rear mix"))
        _store(kRear, *stored);
}

void FrequencyMix::send() { MessageCenter::sendMessage(FrequencyMixMessage(DataCenter::activeMode.frequencyMix)); }

} // namespace korvell
