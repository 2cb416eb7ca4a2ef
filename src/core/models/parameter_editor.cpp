/*
 * Turns an addressed value into a call of the model operation that edits it, so a programmatic
 * change takes the same path as a user's edit. Text goes to the two name setters and returns
 * early; numbers go through one switch on the kind. Stored integers are scaled back to the units
 * the editors take, and flags become true only for 1. Nothing is written to the store here, so
 * range checks and sending are left to the editors.
 */
#include "core/models/parameter_editor.h"

#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/models/mute.h"
#include "core/models/noise.h"
#include "core/models/phase.h"
#include "core/models/source.h"
#include "core/models/volume.h"

#include <string>

namespace korvell {

namespace {

// An editor argument that its editor turns back into exactly stored: the
// truncating editors get the value half a unit further from zero, so no
// floating-point residue moves it to the neighbour.
double truncatingArgument(int stored, double scale)
{
    // Plain division can land just below the stored number: 29 / 100.0 * 100.0 gives
    // 28.999999999999996, which truncates to 28. Nudged, 29 becomes 0.295, scales back to about
    // 29.5 and truncates to 29; -29 mirrors this. Zero needs no nudge.
    const double nudged = stored > 0 ? stored + 0.5 : stored < 0 ? stored - 0.5 : 0.0;
    return nudged / scale;
}

} // namespace

void ParameterEditor::apply(const ParameterId& id, const ParameterValue& value)
{
    // Text for a kind that is not a name matches neither branch and is dropped by the return.
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (id.parameter == Parameter::InputName)
            Device::instance().restoreInputName(id.index, *text);
        else if (id.parameter == Parameter::OutputName)
            Device::instance().restoreOutputName(id.output, *text);
        return;
    }
    // Text has already returned above; std::get throws std::bad_variant_access if the value holds
    // no int.
    const int v = std::get<int>(value);
    const int o = id.output;
    const int i = id.index;
    switch (id.parameter) {
    // The one-element list names just the addressed output, without the partner that
    // Selection::outputs() adds while linked. A stored -350 arrives as -3.5.
    case Parameter::EqGain:
        Equalizer::setGain({o}, i, v / 100.0);
        break;
    case Parameter::EqFrequency:
        Equalizer::setFrequency({o}, i, v);
        break;
    case Parameter::EqQ:
        Equalizer::setQValue({o}, i, v / 10.0);
        break;
    case Parameter::HighPassFrequency:
        CrossOver::setHighFrequency({o}, v);
        break;
    case Parameter::HighPassSlope:
        CrossOver::setHighSlope({o}, v);
        break;
    case Parameter::LowPassFrequency:
        CrossOver::setLowFrequency({o}, v);
        break;
    case Parameter::LowPassSlope:
        CrossOver::setLowSlope({o}, v);
        break;
    case Parameter::Volume:
        // The scale must match the factor 100 in Volume::setOutput, which truncates.
        Volume::setOutput(o, truncatingArgument(v, 100.0));
        break;
    case Parameter::Delay:
        Delay::set({o}, v / 100.0);
        break;
    case Parameter::Phase:
        Phase::set({o}, v == 1);
        break;
    case Parameter::MasterVolume:
        Volume::setMaster(v);
        break;
    case Parameter::RoutePercent:
        Mix::setPercentage(id.kind, i, o, v);
        break;
    case Parameter::InputPhase:
        Mix::setPhase(id.kind, i, v == 1);
        break;
    case Parameter::MixSource:
        Mix::restoreMixSource(i, v);
        break;
    case Parameter::NoiseOn:
        Noise::setOn(i, v == 1);
        break;
    case Parameter::NoiseStandby:
        Noise::setStandby(i, v == 1);
        break;
    case Parameter::NoiseThreshold:
        Noise::setValue(i, v);
        break;
    case Parameter::NoiseTime:
        Noise::setTime(i, v);
        break;
    case Parameter::FrequencyMixOn:
        FrequencyMix::turn(v == 1);
        break;
    case Parameter::FrequencyMixFront:
        FrequencyMix::setFront(v);
        break;
    case Parameter::FrequencyMixRear:
        FrequencyMix::setRear(v);
        break;
    case Parameter::Mute:
        Mute::set(o, v == 1);
        break;
    case Parameter::Solo:
        Mute::restoreSolo(o, v == 1);
        break;
    case Parameter::Source:
        Source::set(v);
        break;
    case Parameter::BluetoothSlave:
        Device::instance().setBluetoothSlave(v == 1);
        break;
    // Listing these kinds instead of using a default lets a compiler that checks enum switches
    // report a newly added kind.
    case Parameter::EqValid:
    case Parameter::InputName:
    case Parameter::OutputName:
    case Parameter::ActiveMode:
    case Parameter::SavedModes:
    case Parameter::ReserveFlag:
        break;
    }
}

} // namespace korvell
