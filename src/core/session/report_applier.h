#pragma once

#include "core/protocol/report_sink.h"
#include "core/store/device_parameter_set.h"

#include <functional>
#include <optional>

namespace korvell {

// What the DSP's reports do to the console: the one place that writes a decoded
// report into a parameter set and announces it. A download goes into the store
// (selects the DSP's active mode, announces "kite-topic-connection" 3 and
// "kite-topic-data-updated" 0), or, when routed, into a separate set for a check
// of the device. The other reports go into the store. One instance, made on
// first use, which registers itself with MessageCenter. UI thread only.
class ReportApplier : public ReportSink {
public:
    // Gets a download read for a check of the device: the whole set, or none
    // when the download is broken. The store is not touched and nothing is announced.
    using DownloadHandler = std::function<void(std::optional<DeviceParameterSet>)>;

    static ReportApplier& instance();

    // The next download goes into a separate set handed to handler (once),
    // decoded over the console's values so that fields the download does not
    // carry never show as a difference.
    void routeNextDownload(DownloadHandler handler);
    // Downloads go into the store again.
    void stopRouting();
    bool routing() const { return static_cast<bool>(_handler); }

    // Registers this instance with MessageCenter again and drops any routing (tests, between cases).
    void reset();

    // "kite-topic-authenticate" 1 (correct or none needed), 0 (needed) or -1 (wrong).
    void onReply(const ReplyMessage::Reply& reply) override;
    // Stores the identity and accepts the connection ("kite-topic-authenticate" 1).
    void onIdentity(const DeviceMessage::Identity& identity) override;
    // Answers with an AckMessage: 1 when the working set's valid flags differ.
    void onBandMask(const EqualizerMaskMessage::BandMaskReport& report) override;
    // Stores the names read; the names before a fault stay stored.
    void onReserveButtonNames(const ReserveButtonsMessage::Names& names) override;
    // A broken download keeps in the store what was read before the fault, moves
    // the active index with it, selects no mode and publishes
    // "kite-topic-download-failed" kDownloadIncomplete instead of the announcements.
    void onDownload(const LoadMessage& download) override;
    void onDownloadProgress(int total, int received) override;
    // A routed download gets none; otherwise "kite-topic-download-failed"
    // kDownloadDamaged (the home screen says so and closes the link).
    void onDamagedDownload() override;
    // "kite-topic-import" with the acknowledgement's first byte.
    void onImportAcknowledged(const AckMessageV2::Acknowledgement& acknowledgement) override;

private:
    ReportApplier();
    void _downloadIntoStore(const LoadMessage& download);
    void _downloadInto(const LoadMessage& download, const DownloadHandler& handler);

    DownloadHandler _handler;
};

} // namespace korvell
