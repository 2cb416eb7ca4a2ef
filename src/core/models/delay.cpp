/*
 * Reads and writes output delays in DataCenter::activeMode, converting between the page's scale
 * and the stored whole steps, and sends each changed output through a timer.
 */
#include "core/models/delay.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/delay_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

double Delay::get(int output) const
{
    if (!indexInRange(output, kOutputCount, "delay output"))
        return 0.0;
    return DataCenter::activeMode.delays[output] / 100.0;
}

void Delay::set(const std::vector<int>& outputs, double x)
{
    // 2.5 is stored as 250. Without a usable result the edit ends here, before anything is stored,
    // sent or notified.
    const std::optional<int> stored = scaledRounded(x, 100.0, "delay");
    if (!stored)
        return;
    std::vector<ParameterId> fields;
    for (int output : outputs)
        fields.push_back(ParameterId{Parameter::Delay, output});
    const EditScope scope(std::move(fields), true);
    for (int output : outputs) {
        if (!indexInRange(output, kOutputCount, "delay output"))
            continue;
        DataCenter::activeMode.delays[output] = *stored;
        // The delay is read when the timer fires, so the latest stored value is sent.
        _delayTimers.trigger({output}, [output] {
            MessageCenter::sendMessage(DelayMessage(output, DataCenter::activeMode.delays[output]));
        });
    }
    notify();
}

} // namespace korvell
