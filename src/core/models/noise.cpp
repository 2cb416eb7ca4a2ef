/*
 * Reads and edits the noise gates of the working mode; a message carries all the gates, whichever
 * one changed. Readers go through storedGate and editors through _gate, and both clamp an index
 * that is too high and turn down a negative one. Switch edits send and then notify, whereas
 * threshold and time edits notify and then start a timer that sends the gates as they stand when
 * it fires.
 */
#include "core/models/noise.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/noise_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <string>

namespace korvell {

namespace {
const NoiseModel& storedGate(int noise)
{
    // Static, so the reference handed back stays valid after the call.
    static const NoiseModel none{};
    if (noise < 0) {
        consoleLine("noise index out of range: " + std::to_string(noise));
        return none;
    }
    return DataCenter::activeMode.noises[Noise::limitIndex(noise)];
}

// The three gates as stored when the frame is built.
void sendGates() { MessageCenter::sendMessage(NoiseMessage(DataCenter::activeMode.noises)); }
} // namespace

int Noise::isOn(int noise) const { return storedGate(noise).isOn; }

bool Noise::standby(int noise) const { return storedGate(noise).standby; }

double Noise::value(int noise) const { return storedGate(noise).value; }

double Noise::time(int noise) const { return storedGate(noise).time; }

int Noise::limitIndex(int noise)
{
    // With three gates, 1 stays 1, 5 becomes 2 and -1 becomes 0.
    if (noise < 0)
        return 0;
    return noise < kNoiseCount ? noise : kNoiseCount - 1;
}

NoiseModel* Noise::_gate(int noise)
{
    if (noise < 0) {
        consoleLine("noise index out of range: " + std::to_string(noise));
        return nullptr;
    }
    return &DataCenter::activeMode.noises[limitIndex(noise)];
}

void Noise::setOn(int noise, bool on)
{
    const EditScope scope({ParameterId{Parameter::NoiseOn, -1, limitIndex(noise)}}, false);
    if (NoiseModel* gate = _gate(noise)) {
        gate->isOn = on ? 1 : 0;
        sendGates();
        notify();
    }
}

void Noise::setStandby(int noise, bool on)
{
    const EditScope scope({ParameterId{Parameter::NoiseStandby, -1, limitIndex(noise)}}, false);
    if (NoiseModel* gate = _gate(noise)) {
        gate->standby = on;
        sendGates();
        notify();
    }
}

void Noise::setValue(int noise, double value)
{
    const std::optional<int> stored = scaledTruncated(value, 1.0, "noise threshold");
    // The pointer is null for a refused value as well as for a negative index, so one test covers
    // both and no scope is opened.
    NoiseModel* gate = stored ? _gate(noise) : nullptr;
    if (!gate)
        return;
    const EditScope scope({ParameterId{Parameter::NoiseThreshold, -1, limitIndex(noise)}}, true);
    gate->value = *stored;
    notify();
    // The key is the clamped index, so indexes 2 and 7 share one timer. Threshold and time have
    // separate debouncers, so a pending one does not hold back the other.
    _valueTimers.trigger({limitIndex(noise)}, sendGates);
}

void Noise::setTime(int noise, double time)
{
    const std::optional<int> stored = scaledTruncated(time, 1.0, "noise time");
    NoiseModel* gate = stored ? _gate(noise) : nullptr;
    if (!gate)
        return;
    const EditScope scope({ParameterId{Parameter::NoiseTime, -1, limitIndex(noise)}}, true);
    gate->time = *stored;
    notify();
    _timeTimers.trigger({limitIndex(noise)}, sendGates);
}

} // namespace korvell
