/*
 * Extracts the status byte of a received reply and hands it to the sink.
 */
#include "core/protocol/v1/reply_message.h"

#include "core/protocol/report_sink.h"
#include "core/util/console.h"

namespace korvell {

std::optional<ReplyMessage::Reply> ReplyMessage::decode() const
{
    const Bytes body = payload();
    if (body.size() <= kStatusOffset) {
        consoleLine("ReplyMessage: no status byte");
        return std::nullopt;
    }
    return Reply{body[kStatusOffset]};
}

void ReplyMessage::deliver(ReportSink& sink) const
{
    // A reply without a status byte was logged by decode() and does not reach the sink.
    if (const auto reply = decode())
        sink.onReply(*reply);
}

} // namespace korvell
