/*
 * Reports the first payload byte to the sink; an empty payload counts as code 1, so decoding
 * always gives a result.
 */
#include "core/protocol/v2/ack_message_v2.h"

#include "core/protocol/report_sink.h"

namespace korvell {

AckMessageV2::Acknowledgement AckMessageV2::decode() const
{
    const Bytes body = payload();
    return Acknowledgement{body.empty() ? kCode : body.front()};
}

void AckMessageV2::deliver(ReportSink& sink) const { sink.onImportAcknowledged(decode()); }

} // namespace korvell
