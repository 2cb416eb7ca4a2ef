#include "core/models/cross_over.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"
#include "core/store/slope_order.h"

namespace korvell {

namespace {
const CrossOverModel& storedFilters(int channel)
{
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

int CrossOver::getHighOrder(int channel) { return slopeOrder(instance().highSlope(channel)); }

int CrossOver::getLowOrder(int channel) { return slopeOrder(instance().lowSlope(channel)); }

} // namespace korvell
