#include "core/models/phase.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

namespace korvell {

bool Phase::get(int output) const
{
    return indexInRange(output, kOutputCount, "phase output") && DataCenter::activeMode.phases[output] == 1;
}

} // namespace korvell
