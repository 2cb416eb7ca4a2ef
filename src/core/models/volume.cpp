/*
 * Stores volumes as integers, notifies listeners immediately and delays the message to the DSP
 * through timers.
 */
#include "core/models/volume.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/master_volume_message.h"
#include "core/protocol/v1/volume_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

double Volume::output(int output) const
{
    if (!indexInRange(output, kOutputCount, "volume output"))
        return 0.0;
    return DataCenter::activeMode.volumes[output] / 100.0;
}

double Volume::master() const { return DataCenter::activeMode.masterVolume; }

void Volume::setOutput(int output, double dB)
{
    // 100.0 is the inverse of the division in output(): -12.5 dB is stored as -1250 and reads back
    // as -12.5.
    const std::optional<int> stored = scaledTruncated(dB, 100.0, "output volume");
    if (!stored || !indexInRange(output, kOutputCount, "volume output"))
        return;
    // The flag is true in both volume setters, whose sends are delayed; Phase::set and Source::set
    // send at once and pass false.
    const EditScope scope({ParameterId{Parameter::Volume, output}}, true);
    DataCenter::activeMode.volumes[output] = *stored;
    notify();
    // Keyed by output, so dragging one volume does not hold back another. The callback reads the
    // store when it runs, so it sends the latest value rather than the one that started the timer.
    _timers.trigger({output}, [output] {
        MessageCenter::sendMessage(VolumeMessage(output, DataCenter::activeMode.volumes.at(output)));
    });
}

void Volume::setMaster(double v)
{
    const std::optional<int> stored = scaledTruncated(v, 1.0, "master volume");
    if (!stored)
        return;
    const EditScope scope({ParameterId{Parameter::MasterVolume}}, true);
    DataCenter::activeMode.masterVolume = *stored;
    notify();
    _masterTimer.trigger({},
                         [] { MessageCenter::sendMessage(MasterVolumeMessage(DataCenter::activeMode.masterVolume)); });
}

} // namespace korvell
