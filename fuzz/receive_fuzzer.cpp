// Feeds arbitrary device bytes to the receive path. The first input byte picks
// the mode: even, the rest is cut into notifications of 1..32 bytes whose sizes
// come from the input; odd, the rest becomes the payload of a well-formed
// version-2 frame (both checksums right), so the download decoder sees arbitrary
// bodies instead of stopping at the checksum. The reports are decoded into a
// parameter set of the fuzzer's own: the console's store is never involved.

#include "core/protocol/message_center.h"
#include "core/protocol/report_sink.h"
#include "core/store/device_parameter_set.h"
#include "core/util/console.h"

#include <cstddef>
#include <cstdint>

using namespace korvell;

namespace {

// Applies every report to its own set and checks what a decoded report promises.
class CheckingSink : public ReportSink {
public:
    DeviceParameterSet set;
    double progress = 0.0;

    void onReply(const ReplyMessage::Reply&) override {}
    void onIdentity(const DeviceMessage::Identity& identity) override
    {
        set.protocolVersion = identity.protocolVersion;
    }
    void onBandMask(const EqualizerMaskMessage::BandMaskReport& report) override
    {
        if (report.output < 0 || report.output >= kOutputCount)
            __builtin_trap();
    }
    void onReserveButtonNames(const ReserveButtonsMessage::Names& names) override
    {
        if (names.names.size() > kReserveButtonCount || (names.names.size() < kReserveButtonCount && !names.error))
            __builtin_trap();
    }
    void onDownload(const LoadMessage& download) override
    {
        const LoadMessage::Outcome outcome = download.decodeInto(set);
        if (!outcome.complete && outcome.error.empty())
            __builtin_trap();
    }
    void onDownloadProgress(int total, int received) override
    {
        if (total <= 0 || received < 0 || received > total)
            __builtin_trap();
        progress = static_cast<double>(received) / total;
    }
    void onDamagedDownload() override {}
    void onImportAcknowledged(const AckMessageV2::Acknowledgement&) override {}
};

void feedNotifications(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        std::size_t length = data[i++] % 32 + 1;
        if (length > size - i)
            length = size - i;
        MessageCenter::onReceive(Bytes(data + i, data + i + length));
        i += length;
    }
}

void feedVersion2Frame(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size + 1 > 0xFFFF)
        return;
    const std::size_t body = size + 1;
    Bytes frame{0xFA, static_cast<std::uint8_t>(body >> 8), static_cast<std::uint8_t>(body & 0xFF)};
    frame.push_back(Message::checksum(frame));
    frame.insert(frame.end(), data, data + size);
    frame.push_back(Message::checksum(Message::ByteView(data, size)));
    MessageCenter::onReceive(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        setConsoleSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;

    CheckingSink sink;
    MessageCenter::setReportSink(&sink);
    MessageCenter::clearBuffer();
    if (data[0] & 1)
        feedVersion2Frame(data + 1, size - 1);
    else
        feedNotifications(data + 1, size - 1);
    MessageCenter::setReportSink(nullptr);

    // Whatever arrived, the set stays usable.
    if (sink.set.activeIndex < 0 || sink.set.activeIndex >= kModeCount)
        __builtin_trap();
    if (sink.progress < 0.0 || sink.progress > 1.0)
        __builtin_trap();
    return 0;
}
