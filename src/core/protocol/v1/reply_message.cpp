#include "core/protocol/v1/reply_message.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/util/console.h"

namespace korvell {

void ReplyMessage::receive()
{
    const Bytes body = payload();
    if (body.size() <= kStatusOffset) {
        consoleLine("ReplyMessage: no status byte");
        return;
    }
    switch (body[kStatusOffset]) {
    case kStatusCorrect:
        consoleLine("密码正确");
        TopicBus::instance().publish(topics::kAuthenticate, 1);
        break;
    case kStatusNeeded:
        consoleLine("需要密码");
        TopicBus::instance().publish(topics::kAuthenticate, 0);
        break;
    case kStatusWrong:
        consoleLine("密码错误");
        TopicBus::instance().publish(topics::kAuthenticate, -1);
        break;
    default:
        break;
    }
}

} // namespace korvell
