#include "core/protocol/v2/ack_message_v2.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/util/console.h"

#include <string>

namespace korvell {

void AckMessageV2::receive()
{
    const Bytes body = payload();
    const int first = body.empty() ? kCode : body.front();
    consoleLine("AckMessageV2 " + std::to_string(first));
    TopicBus::instance().publish(topics::kImport, first);
}

} // namespace korvell
