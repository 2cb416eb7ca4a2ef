#include "core/models/volume.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

namespace korvell {

double Volume::output(int output) const
{
    if (!indexInRange(output, kOutputCount, "volume output"))
        return 0.0;
    return DataCenter::activeMode.volumes[output] / 100.0;
}

double Volume::master() const { return DataCenter::activeMode.masterVolume; }

} // namespace korvell
