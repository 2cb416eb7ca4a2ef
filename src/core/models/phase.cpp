/*
 * Keeps output phases as 1 for inverted and 0 for normal in the working mode, and sends changes
 * undebounced.
 */
#include "core/models/phase.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/phase_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

bool Phase::get(int output) const
{
    return indexInRange(output, kOutputCount, "phase output") && DataCenter::activeMode.phases[output] == 1;
}

void Phase::set(const std::vector<int>& outputs, bool inverted)
{
    // The scope is built from the addresses before the first write and lives until set returns, so
    // it spans the whole list.
    std::vector<ParameterId> fields;
    for (int output : outputs)
        fields.push_back(ParameterId{Parameter::Phase, output});
    const EditScope scope(std::move(fields), false);
    for (int output : outputs) {
        // A stray output is skipped, and the rest of the list is still applied.
        if (!indexInRange(output, kOutputCount, "phase output"))
            continue;
        DataCenter::activeMode.phases[output] = inverted ? 1 : 0;
        MessageCenter::sendMessage(PhaseMessage(output, DataCenter::activeMode.phases[output]));
    }
    notify();
}

} // namespace korvell
