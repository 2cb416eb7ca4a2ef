#include "core/models/mute.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

namespace korvell {

bool Mute::get(int output) const
{
    return indexInRange(output, kOutputCount, "mute output") && DataCenter::mutes[output] == 1;
}

bool Mute::getSolo(int output) const
{
    return indexInRange(output, kOutputCount, "solo output") && DataCenter::solos[output];
}

} // namespace korvell
