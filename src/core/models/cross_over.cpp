/*
 * Reads and edits the crossover settings held in DataCenter::activeMode; this class keeps only the
 * send timers. The four setters differ just in the field, timer set and parameter they hand to
 * _set(), which stores the value, schedules the messages and notifies.
 */
#include "core/models/cross_over.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/cross_over_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/store/slope_order.h"

namespace korvell {

namespace {
const CrossOverModel& storedFilters(int channel)
{
    // Static because a reference to it is returned and must outlive the call.
    static const CrossOverModel none{};
    if (!indexInRange(channel, kOutputCount, "crossover channel"))
        return none;
    return DataCenter::activeMode.crossOvers[channel];
}
} // namespace

int CrossOver::highFrequency(int channel) const { return storedFilters(channel).highFrequency; }

int CrossOver::highSlope(int channel) const { return storedFilters(channel).highSlope; }

int CrossOver::lowFrequency(int channel) const { return storedFilters(channel).lowFrequency; }

int CrossOver::lowSlope(int channel) const { return storedFilters(channel).lowSlope; }

// Passes on slopeOrder()'s -1 for a slope off the list, so callers must not take the result as a
// usable order unchecked.
int CrossOver::getHighOrder(int channel) { return slopeOrder(instance().highSlope(channel)); }

int CrossOver::getLowOrder(int channel) { return slopeOrder(instance().lowSlope(channel)); }

void CrossOver::setHighFrequency(const std::vector<int>& channels, int value)
{
    _set(channels, value, &CrossOverModel::highFrequency, _highFrequencyTimers, Parameter::HighPassFrequency);
}

void CrossOver::setHighSlope(const std::vector<int>& channels, int value)
{
    _set(channels, value, &CrossOverModel::highSlope, _highSlopeTimers, Parameter::HighPassSlope);
}

void CrossOver::setLowFrequency(const std::vector<int>& channels, int value)
{
    _set(channels, value, &CrossOverModel::lowFrequency, _lowFrequencyTimers, Parameter::LowPassFrequency);
}

void CrossOver::setLowSlope(const std::vector<int>& channels, int value)
{
    _set(channels, value, &CrossOverModel::lowSlope, _lowSlopeTimers, Parameter::LowPassSlope);
}

void CrossOver::_set(const std::vector<int>& channels, int value, Field field, KeyedDebouncer& timers,
                     Parameter parameter)
{
    std::vector<ParameterId> fields;
    for (int channel : channels)
        fields.push_back(ParameterId{parameter, channel});
    // A typed or wheeled corner frequency is one step; each slope choice is its own.
    const bool slope = parameter == Parameter::HighPassSlope || parameter == Parameter::LowPassSlope;
    // The scope opens before the first write and lives until after notify(). Its second argument
    // is true for the two corner frequencies and false for the slopes.
    const EditScope scope(std::move(fields), !slope);
    for (int channel : channels) {
        if (!indexInRange(channel, kOutputCount, "crossover channel"))
            continue;
        // field is a pointer to member, which lets one loop serve all four settings.
        DataCenter::activeMode.crossOvers[channel].*field = value;
        // Only the channel is captured: the crossover is read when the timer fires, so the message
        // carries the values of that moment, including edits made to the other three fields
        // meanwhile.
        timers.trigger({channel}, [channel] {
            MessageCenter::sendMessage(CrossOverMessage(channel, DataCenter::activeMode.crossOvers[channel]));
        });
    }
    // Runs once even when channels were refused, after all valid ones are stored, so listeners see
    // the finished edit.
    notify();
}

} // namespace korvell
