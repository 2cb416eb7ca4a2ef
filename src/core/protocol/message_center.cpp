#include "core/protocol/message_center.h"

#include "core/link/communicator.h"
#include "core/protocol/report_sink.h"
#include "core/util/console.h"

namespace korvell {

namespace {
// A consumed prefix shorter than this is left in place until the buffer runs empty.
constexpr std::size_t kCompactionThreshold = 4096;

// Where reports go while no sink is registered.
class DroppingSink : public ReportSink {
public:
    void onReply(const ReplyMessage::Reply&) override {}
    void onIdentity(const DeviceMessage::Identity&) override {}
    void onBandMask(const EqualizerMaskMessage::BandMaskReport&) override {}
    void onReserveButtonNames(const ReserveButtonsMessage::Names&) override {}
    void onDownload(const LoadMessage&) override {}
    void onDownloadProgress(int, int) override {}
    void onDamagedDownload() override {}
    void onImportAcknowledged(const AckMessageV2::Acknowledgement&) override {}
};

ReportSink& currentSink()
{
    static DroppingSink dropping;
    ReportSink* sink = MessageCenter::reportSink();
    return sink ? *sink : dropping;
}
} // namespace

bool MessageCenter::sendMessage(const Message& message)
{
    const Bytes frame = message.data();
    if (!message.secret())
        consoleLine("SENDING: " + toHex(frame));
    return Communicator::send(frame, message.secret());
}

void MessageCenter::onReceive(const Bytes& bytes)
{
    if (_front > kCompactionThreshold && _front * 2 > _buffer.size()) {
        _buffer.erase(_buffer.begin(), _buffer.begin() + static_cast<std::ptrdiff_t>(_front));
        _front = 0;
    }
    _buffer.insert(_buffer.end(), bytes.begin(), bytes.end());

    while (bufferedSize() > 0) {
        const std::size_t before = bufferedSize();
        const std::unique_ptr<Message> message = _parseMessage();
        // "none" comes after every notification of an incomplete frame.
        if (message)
            consoleLine("Message: " + message->describe());
        else if (consoleVerbose())
            consoleLine("Message: none");
        if (message) {
            // The sink may send, or even feed a new notification in: the buffer is
            // already past this frame.
            message->deliver(currentSink());
            continue;
        }
        // A dropped frame: the bytes behind it may hold the next one.
        if (bufferedSize() == before)
            break;
    }
}

std::unique_ptr<Message> MessageCenter::_parseMessage()
{
    if (bufferedSize() == 0)
        return nullptr;
    const Message::ByteView bytes(_buffer.data() + _front, bufferedSize());
    if (!Message::checkStart(bytes)) {
        // Stray bytes: nothing in the buffer can be trusted to start a frame.
        clearBuffer();
        return nullptr;
    }
    Message::Parsed parsed = Message::parseFrom(bytes, currentSink());
    _consume(parsed.consumed);
    if (parsed.message) {
        consoleLine("LEN: " + std::to_string(parsed.message->length()));
        consoleLine("DATA: " + parsed.message->describe());
    }
    return std::move(parsed.message);
}

void MessageCenter::clearBuffer()
{
    _buffer.clear();
    _front = 0;
}

void MessageCenter::_consume(std::size_t count)
{
    _front += std::min(count, bufferedSize());
    if (_front == _buffer.size())
        clearBuffer();
}

} // namespace korvell
