/*
 * Takes the reports from MessageCenter, writes them into DataCenter and publishes the topics that
 * DeviceSession turns into callbacks. The one piece of state is the pending download handler:
 * while it is set, the next download goes to it and leaves the store alone, otherwise the download
 * goes into the store. On that second path the store, history and baseline are settled before
 * success is announced, so listeners read finished values. The band mask is the exception: it is
 * answered with a message instead of a topic.
 */
#include "core/session/report_applier.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/history/history.h"
#include "core/models/device.h"
#include "core/protocol/band_mask.h"
#include "core/protocol/message_center.h"
#include "core/protocol/v1/ack_message.h"
#include "core/store/data_center.h"
#include "core/store/device_baseline.h"
#include "core/util/console.h"

#include <string>
#include <utility>

namespace korvell {

// The first call also registers the sink, so it has to happen before reports are expected.
ReportApplier& ReportApplier::instance()
{
    static ReportApplier applier;
    return applier;
}

ReportApplier::ReportApplier() { MessageCenter::setReportSink(this); }

// Holds one handler: a second call before the download replaces the first handler, which is then
// never called.
void ReportApplier::routeNextDownload(DownloadHandler handler) { _handler = std::move(handler); }

// A pending handler is dropped without being called, so its owner must not wait for a result.
void ReportApplier::stopRouting() { _handler = nullptr; }

void ReportApplier::reset()
{
    _handler = nullptr;
    MessageCenter::setReportSink(this);
}

void ReportApplier::onReply(const ReplyMessage::Reply& reply)
{
    switch (reply.status) {
    case ReplyMessage::kStatusCorrect:
        consoleLine("密码正确");
        TopicBus::instance().publish(topics::kAuthenticate, 1);
        break;
    case ReplyMessage::kStatusNeeded:
        consoleLine("需要密码");
        TopicBus::instance().publish(topics::kAuthenticate, 0);
        break;
    case ReplyMessage::kStatusWrong:
        consoleLine("密码错误");
        TopicBus::instance().publish(topics::kAuthenticate, -1);
        break;
    default:
        break;
    }
}

// The identity is stored before the topic goes out, so a listener can already read the model and
// firmware.
void ReportApplier::onIdentity(const DeviceMessage::Identity& identity)
{
    DataCenter::protocolVersion = identity.protocolVersion;
    DataCenter::model = identity.model;
    DataCenter::firmware = identity.firmware;
    TopicBus::instance().publish(topics::kAuthenticate, 1);
}

void ReportApplier::onBandMask(const EqualizerMaskMessage::BandMaskReport& report)
{
    // Taken from the working mode, not from its stored slot, so unsaved edits count. at() throws
    // when the mode has no such output.
    const std::uint64_t hostMask = BandMask::of(DataCenter::activeMode.equalizers.at(report.output));
    MessageCenter::sendMessage(
        AckMessage(EqualizerMaskMessage::kCode, EqualizerMaskMessage::differs(report.mask, hostMask)));
}

void ReportApplier::onReserveButtonNames(const ReserveButtonsMessage::Names& names)
{
    // Stops at the shorter of the two lists: surplus names are ignored, and buttons without a new
    // name keep the old one. This runs before the error test so that the names read before a fault
    // are kept.
    for (std::size_t button = 0; button < names.names.size() && button < DataCenter::reserveButtons.size(); ++button)
        DataCenter::reserveButtons[button] = names.names[button];
    if (names.error) {
        consoleLine("ReserveButtonsMessage: " + *names.error);
        return;
    }
    const auto& stored = DataCenter::reserveButtons;
    consoleLine("预留按钮名称: " + stored[0] + ", " + stored[1] + ", " + stored[2]);
}

void ReportApplier::onDownload(const LoadMessage& download)
{
    consoleLine("接收初始化参数");
    if (_handler) {
        // The member is emptied before the call, so the handler may route another download from
        // inside without having it wiped afterwards.
        const DownloadHandler handler = std::exchange(_handler, nullptr);
        _downloadInto(download, handler);
        return;
    }
    _downloadIntoStore(download);
}

void ReportApplier::_downloadInto(const LoadMessage& download, const DownloadHandler& handler)
{
    DeviceParameterSet set = DeviceParameterSet::fromStore();
    const LoadMessage::Outcome outcome = download.decodeInto(set);
    // Part of the set may already be filled at this point; it is discarded, since a check on half
    // a download would mislead.
    if (!outcome.complete) {
        consoleLine("LoadMessage: " + outcome.error + "; the download is not usable");
        handler(std::nullopt);
        return;
    }
    handler(std::move(set));
}

void ReportApplier::_downloadIntoStore(const LoadMessage& download)
{
    // Decoded over the stored values, so a broken body keeps what was read
    // before the fault and leaves the rest as it was.
    DeviceParameterSet set = DeviceParameterSet::storedValues();
    const LoadMessage::Outcome outcome = download.decodeInto(set);
    set.writeToStore();
    if (!outcome.complete) {
        consoleLine("LoadMessage: " + outcome.error + "; the download stops here");
        // The working set is not replaced; the index follows the bytes read.
        DataCenter::activeIndex = set.activeIndex;
        // inStep() is kept for a download that arrived whole.
        DeviceBaseline::takeStore();
        TopicBus::instance().publish(topics::kDownloadFailed, topics::kDownloadIncomplete);
        return;
    }
    // Has to follow writeToStore(): the working mode is copied from the slot, which holds the
    // DSP's values only from then on. An index out of range throws.
    DataCenter::selectMode(set.activeIndex);
    if (outcome.unreadBytes > 0)
        consoleLine("LoadMessage: " + std::to_string(outcome.unreadBytes) + " bytes after the active mode ignored");
    History::reset(History::ResetReason::Download);
    DeviceBaseline::inStep();
    // 3 reports the link as initialised; the next topic makes the screens read the store again.
    TopicBus::instance().publish(topics::kConnection, 3);
    TopicBus::instance().publish(topics::kDataUpdated, 0);
}

void ReportApplier::onDownloadProgress(int total, int received) { Device::setDownloadProgress(total, received); }

// The handler gets the same empty result as for an incomplete download, so a check cannot tell the
// two apart. Without a handler the topic's reason does.
void ReportApplier::onDamagedDownload()
{
    if (_handler) {
        const DownloadHandler handler = std::exchange(_handler, nullptr);
        consoleLine("LoadMessage: the download's checksum failed; the download is not usable");
        handler(std::nullopt);
        return;
    }
    consoleLine("LoadMessage: the download's checksum failed; nothing was stored");
    TopicBus::instance().publish(topics::kDownloadFailed, topics::kDownloadDamaged);
}

// ImportSequence ignores the published byte and counts the acknowledgements itself.
void ReportApplier::onImportAcknowledged(const AckMessageV2::Acknowledgement& acknowledgement)
{
    consoleLine("AckMessageV2 " + std::to_string(acknowledgement.first));
    TopicBus::instance().publish(topics::kImport, acknowledgement.first);
}

} // namespace korvell
