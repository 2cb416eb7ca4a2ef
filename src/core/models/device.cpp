#include "core/models/device.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <string>

namespace korvell {

void Device::setInitProgress(int total, int received)
{
    if (total <= 0 || received < 0 || received > total) {
        consoleLine("setInitProgress: ignored " + std::to_string(received) + " of " + std::to_string(total));
        return;
    }
    DataCenter::initProgress = static_cast<double>(received) / total;
    notify();
    if (received == total)
        TopicBus::instance().publish(topics::kInitFinished, 0);
}

} // namespace korvell
