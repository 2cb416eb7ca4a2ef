/*
 * Keeps the baseline and its flag together: takeStore clears the flag, so a repeated linkEnded
 * leaves the baseline alone.
 */
#include "core/store/device_baseline.h"

namespace korvell {

void DeviceBaseline::inStep() { _inStep = true; }

void DeviceBaseline::takeStore()
{
    _values = DeviceParameterSet::fromStore();
    _inStep = false;
}

void DeviceBaseline::linkEnded()
{
    if (_inStep)
        takeStore();
}

void DeviceBaseline::reset()
{
    _values = DeviceParameterSet{};
    _inStep = false;
}

} // namespace korvell
