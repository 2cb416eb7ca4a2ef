/*
 * Sends device reports through MessageCenter and checks what they store in DataCenter, publish as
 * topics and send back. Small builders fill the fixed payload layouts and wrap them as device
 * frames, so a test states just the fields it needs. Decoded reports go to a sink; with
 * ReportApplier in that place they take effect on the store, the topics and the link. The last
 * test swaps in a sink that only records, to show that decoding alone has no such effect, and then
 * puts the applier back.
 */
#include "protocol_fixture.h"

#include "core/protocol/report_sink.h"
#include "core/util/console_capture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace korvell {
namespace {

using Event = TopicRecorder::Event;
using namespace std::string_literals;

class Report : public ProtocolTest {
protected:
    TopicRecorder recorder;
    ConsoleCapture console;
};

// Builds the 64-byte layout: version at 0, model from 3, firmware from 13, zeros elsewhere.
// Nothing checks lengths here: a model over 10 characters is overwritten by the firmware, and a
// firmware over 51 would write past the payload.
Bytes identity(int version, const std::string& model, const std::string& firmware)
{
    Bytes payload(64, 0);
    payload[0] = static_cast<std::uint8_t>(version);
    std::copy(model.begin(), model.end(), payload.begin() + 3);
    std::copy(firmware.begin(), firmware.end(), payload.begin() + 13);
    return deviceFrame(9, payload);
}

TEST_F(Report, IdentityStoresVersionModelAndFirmwareAndAcceptsTheConnection)
{
    MessageCenter::onReceive(identity(2, "DSP-8", "V1.0"));
    EXPECT_EQ(DataCenter::protocolVersion, 2);
    // Unlike the firmware, the model loses the zeros that fill its field.
    EXPECT_EQ(DataCenter::model, "DSP-8");
    // The firmware keeps its padding: 16 characters ending in twelve NULs.
    EXPECT_EQ(DataCenter::firmware, "V1.0"s + std::string(12, '\0'));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 1}}));
}

TEST_F(Report, IdentityBytesAreCharacterCodes)
{
    // The byte E9 is taken as character U+00E9 and stored as the two bytes C3 A9. Reserve button
    // names differ: they must already be UTF-8.
    MessageCenter::onReceive(identity(1, "A\xE9", ""));
    EXPECT_EQ(DataCenter::model, "A\xC3\xA9"); // U+00E9 as UTF-8
}

// Band mask 00 00 00 00 05: bands 0 and 2 in use.
const Bytes kMaskOfChannel3 = deviceFrame(0xF9, fromHex("03 00 00 00 00 05"));

TEST_F(Report, BandMaskThatAgreesIsAnsweredWithZero)
{
    // Bands 0 and 2 give 1 + 4 = 5, the mask in the report.
    DataCenter::activeMode.equalizers[3][0].valid = 1;
    DataCenter::activeMode.equalizers[3][2].valid = 1;
    MessageCenter::onReceive(kMaskOfChannel3);
    ASSERT_EQ(transport.sent.size(), 1u);
    // The payload is the code being answered, F9, and the verdict 0; the checksum is F9 + 00 = F9.
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE FD 02 F9 00 F9"));
}

TEST_F(Report, BandMaskThatDiffersIsAnsweredWithOneAndChangesNothing)
{
    // Bands 0 to 2 give 1 + 2 + 4 = 7, which differs from the reported 5.
    for (int band : {0, 1, 2})
        DataCenter::activeMode.equalizers[3][band].valid = 1;
    // A copy of the whole mode, so a change to any compared part of it would show, not just one to
    // the band flags.
    const ModeModel before = DataCenter::activeMode;
    MessageCenter::onReceive(kMaskOfChannel3);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE FD 02 F9 01 FA"));
    EXPECT_EQ(DataCenter::activeMode, before);
}

TEST_F(Report, BandMaskOfBand35UsesTheHighByte)
{
    DataCenter::activeMode.equalizers[0][35].valid = 1;
    // The five mask bytes come highest first, so 08 in the first stands for 8 * 2^32 = 2^35, band
    // 35. Arithmetic in 32 bits would lose it.
    MessageCenter::onReceive(deviceFrame(0xF9, fromHex("00 08 00 00 00 00")));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE FD 02 F9 00 F9"));
}

TEST_F(Report, BandMaskForAnOutputThatDoesNotExistIsLoggedAndNotAnswered)
{
    // The output byte 10 is hexadecimal, hence the 16 in the log line.
    MessageCenter::onReceive(deviceFrame(0xF9, fromHex("10 00 00 00 00 05")));
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_TRUE(console.contains("EqualizerMaskMessage: no output 16"));
}

// Three fields of 20 bytes, padded with zeros. A longer name would run into the next field, and a
// longer third one past the payload.
Bytes reserveNames(const std::string& first, const std::string& second, const std::string& third)
{
    Bytes payload(60, 0);
    std::copy(first.begin(), first.end(), payload.begin());
    std::copy(second.begin(), second.end(), payload.begin() + 20);
    std::copy(third.begin(), third.end(), payload.begin() + 40);
    return deviceFrame(0xFE, payload);
}

TEST_F(Report, ReserveButtonNamesAreStoredAndAnEmptyFieldMeansNoButton)
{
    DataCenter::reserveButtons[1] = "old";
    // The third name is 6 bytes of UTF-8, a space and 13 digits, 20 in all, so no zero ends it.
    // The space also ends the hex escape, which would otherwise take in the digits.
    MessageCenter::onReceive(reserveNames("Bass boost", "", "\xE4\xBD\x8E\xE9\x9F\xB3 1234567890123"));
    EXPECT_EQ(DataCenter::reserveButtons[0], "Bass boost");
    EXPECT_EQ(DataCenter::reserveButtons[1], "");
    // A name of exactly 20 bytes fills its field.
    EXPECT_EQ(DataCenter::reserveButtons[2], "\xE4\xBD\x8E\xE9\x9F\xB3 1234567890123");
    EXPECT_TRUE(console.contains("预留按钮名称: Bass boost, , "));
}

TEST_F(Report, AReserveButtonNameThatIsNotUtf8StopsTheReport)
{
    DataCenter::reserveButtons = {"a", "b", "c"};
    // C3 opens a two-byte sequence, but 28 is no continuation byte. Names are stored in turn, so
    // the first is already replaced when the second fails, and the others keep their old values.
    MessageCenter::onReceive(reserveNames("First", "\xC3\x28", "Third"));
    EXPECT_EQ(DataCenter::reserveButtons[0], "First");
    EXPECT_EQ(DataCenter::reserveButtons[1], "b");
    EXPECT_EQ(DataCenter::reserveButtons[2], "c");
    // The message counts buttons from 1, so this is index 1.
    EXPECT_TRUE(console.contains("reserve button 2 name is not UTF-8"));
    EXPECT_FALSE(console.contains("预留按钮名称"));
    // Reception goes on.
    MessageCenter::onReceive(fromHex("EF F6 03 00 00 00 00"));
    EXPECT_EQ(recorder.events, (std::vector<Event>{{topics::kAuthenticate, 1}}));
}

// Keeps every decoded report; changes nothing else.
class RecordingSink : public ReportSink {
public:
    // Keeps the order of arrival across all kinds, while each optional below holds only the latest
    // report of its kind.
    std::vector<std::string> seen;
    std::optional<DeviceMessage::Identity> identity;
    std::optional<EqualizerMaskMessage::BandMaskReport> mask;
    std::optional<ReserveButtonsMessage::Names> names;
    std::optional<int> replyStatus;
    std::optional<int> acknowledged;

    void onReply(const ReplyMessage::Reply& reply) override
    {
        seen.push_back("reply");
        replyStatus = reply.status;
    }
    void onIdentity(const DeviceMessage::Identity& report) override
    {
        seen.push_back("identity");
        identity = report;
    }
    void onBandMask(const EqualizerMaskMessage::BandMaskReport& report) override
    {
        seen.push_back("mask");
        mask = report;
    }
    void onReserveButtonNames(const ReserveButtonsMessage::Names& report) override
    {
        seen.push_back("names");
        names = report;
    }
    void onDownload(const LoadMessage&) override { seen.push_back("download"); }
    void onDownloadProgress(int, int) override { seen.push_back("progress"); }
    void onDamagedDownload() override { seen.push_back("damaged"); }
    void onImportAcknowledged(const AckMessageV2::Acknowledgement& report) override
    {
        seen.push_back("ack");
        acknowledged = report.first;
    }
};

// The codec alone: the reports arrive decoded, in order, and neither the store,
// the topics nor the link hear of them.
TEST_F(Report, ReportsDecodeIntoPlainValuesWithoutTouchingTheStore)
{
    RecordingSink sink;
    // The sink is shared state and points to a local object, so it must be replaced before this
    // test returns.
    MessageCenter::setReportSink(&sink);
    Bytes names(60, 0);
    std::copy_n("Bass", 4, names.begin());
    names[20] = 0xC3; // not UTF-8
    names[21] = 0x28;
    MessageCenter::onReceive(concat({identity(2, "DSP-8", "V1.0"), kMaskOfChannel3, deviceFrame(0xFE, names),
                                     deviceFrame(0xF6, {2, 0, 0}), fromHex("FA 00 02 FC 01 01")}));
    // Done ahead of the checks, because a failing ASSERT returns at once and would leave the
    // pointer to a destroyed sink.
    MessageCenter::setReportSink(&ReportApplier::instance());

    EXPECT_EQ(sink.seen, (std::vector<std::string>{"identity", "mask", "names", "reply", "ack"}));
    ASSERT_TRUE(sink.identity.has_value());
    EXPECT_EQ(sink.identity->protocolVersion, 2);
    EXPECT_EQ(sink.identity->model, "DSP-8");
    ASSERT_TRUE(sink.mask.has_value());
    EXPECT_EQ(sink.mask->output, 3);
    EXPECT_EQ(sink.mask->mask, 5u);
    ASSERT_TRUE(sink.names.has_value());
    // Decoding stops at the bad second name: the names before it are kept and the error is set
    // beside them.
    EXPECT_EQ(sink.names->names, (std::vector<std::string>{"Bass"}));
    EXPECT_TRUE(sink.names->error.has_value());
    // An empty optional compares unequal to any value, so this also fails if no reply arrived.
    EXPECT_EQ(sink.replyStatus, ReplyMessage::kStatusWrong);
    EXPECT_EQ(sink.acknowledged, 1);

    EXPECT_EQ(DataCenter::protocolVersion, 0);
    EXPECT_EQ(DataCenter::model, "");
    EXPECT_EQ(DataCenter::reserveButtons[0], "");
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(transport.sent.empty());
}

} // namespace
} // namespace korvell
