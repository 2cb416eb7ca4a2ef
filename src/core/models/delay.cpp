#include "core/models/delay.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

namespace korvell {

double Delay::get(int output) const
{
    if (!indexInRange(output, kOutputCount, "delay output"))
        return 0.0;
    return DataCenter::activeMode.delays[output] / 100.0;
}

} // namespace korvell
