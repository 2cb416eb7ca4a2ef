#pragma once

#include "core/protocol/v1/device_message.h"
#include "core/protocol/v1/equalizer_mask_message.h"
#include "core/protocol/v1/reply_message.h"
#include "core/protocol/v1/reserve_buttons_message.h"
#include "core/protocol/v2/ack_message_v2.h"
#include "core/protocol/v2/load_message.h"

namespace korvell {

// Where the receive path hands what the DSP reported, decoded into plain values.
// The codec keeps no state and changes nothing itself: an implementation decides
// what a report does (the console's store, a separate parameter set, a fuzzer).
class ReportSink {
public:
    virtual ~ReportSink() = default;

    virtual void onReply(const ReplyMessage::Reply& reply) = 0;
    virtual void onIdentity(const DeviceMessage::Identity& identity) = 0;
    virtual void onBandMask(const EqualizerMaskMessage::BandMaskReport& report) = 0;
    virtual void onReserveButtonNames(const ReserveButtonsMessage::Names& names) = 0;
    // A download whose checksum holds; the sink decodes it over the set it chooses.
    virtual void onDownload(const LoadMessage& download) = 0;
    // How much of the download frame the receive buffer holds (received <= total).
    virtual void onDownloadProgress(int total, int received) = 0;
    // A download frame arrived with a wrong checksum.
    virtual void onDamagedDownload() = 0;
    virtual void onImportAcknowledged(const AckMessageV2::Acknowledgement& acknowledgement) = 0;
};

} // namespace korvell
