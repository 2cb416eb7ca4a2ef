#include "core/models/noise.h"

#include "core/store/data_center.h"
#include "core/util/console.h"

#include <string>

namespace korvell {

namespace {
const NoiseModel& storedGate(int noise)
{
    static const NoiseModel none{};
    if (noise < 0) {
        consoleLine("noise index out of range: " + std::to_string(noise));
        return none;
    }
    return DataCenter::activeMode.noises[Noise::limitIndex(noise)];
}
} // namespace

int Noise::isOn(int noise) const { return storedGate(noise).isOn; }

bool Noise::standby(int noise) const { return storedGate(noise).standby; }

double Noise::value(int noise) const { return storedGate(noise).value; }

double Noise::time(int noise) const { return storedGate(noise).time; }

int Noise::limitIndex(int noise)
{
    if (noise < 0)
        return 0;
    return noise < kNoiseCount ? noise : kNoiseCount - 1;
}

} // namespace korvell
