#include "core/models/frequency_mix.h"

#include "core/store/data_center.h"

namespace korvell {

namespace {
constexpr int kOn = 0;
constexpr int kFront = 1;
constexpr int kRear = 2;
} // namespace

bool FrequencyMix::isOn() const { return DataCenter::activeMode.frequencyMix[kOn] == 1; }

double FrequencyMix::front() const { return DataCenter::activeMode.frequencyMix[kFront]; }

double FrequencyMix::rear() const { return DataCenter::activeMode.frequencyMix[kRear]; }

} // namespace korvell
