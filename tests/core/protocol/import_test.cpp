/*
 * Checks ImportMessage, which packs the stored device state into eight slices: 0 to 5 carry one
 * mode each, 6 and 7 the device record. Data runs from DataCenter through
 * DeviceParameterSet::storedValues() into the message, whose constructor composes the payload. The
 * protocol version decides the length of a mode slice, so tests that depend on it set it before
 * they build a message. Expected bytes come from hand-worked values or from a separate encoder in
 * the test helpers.
 */
#include "download_body.h"
#include "protocol_fixture.h"

#include "core/protocol/v2/import_message.h"
#include "core/protocol/v2/mode_record.h"

namespace korvell {
namespace {

using testing::DeviceState;

class Import : public ProtocolTest {
protected:
    // Copies the state into the static store that storedValues() reads. The working copy,
    // activeMode, is deliberately not part of it.
    void storeState(const DeviceState& state)
    {
        DataCenter::protocolVersion = state.protocolVersion;
        DataCenter::modes = state.modes;
        DataCenter::source = state.source;
        DataCenter::bluetoothSlave = state.bluetoothSlave;
        DataCenter::savedModes = state.savedModes;
        DataCenter::inputNames = state.inputNames;
        DataCenter::outputNames = state.outputNames;
    }
};

TEST_F(Import, ModeSliceFrameOfProtocol2)
{
    DataCenter::protocolVersion = 2;
    const Bytes frame = ImportMessage(0, DeviceParameterSet::storedValues()).data();
    ASSERT_EQ(frame.size(), 3025u);
    // The length 0x0BCD is 3021: 3020 payload bytes plus the final checksum. D2 is the low byte of
    // FA + 0B + CD and covers the header alone; 02 is the code and 00 the slice.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), fromHex("FA 0B CD D2 02 00"));
    // The closing checksum skips the four header bytes and sums only the payload.
    EXPECT_EQ(frame.back(), Message::checksum(Message::ByteView(frame).subspan(4, 3020)));
}

TEST_F(Import, ModeSliceOfProtocol1LeavesOutTheMixingSlots)
{
    DataCenter::protocolVersion = 1;
    const ImportMessage message(5, DeviceParameterSet::storedValues());
    const Bytes frame = message.data();
    // 102 bytes shorter than under protocol 2; the length field follows, with 0x0B67 = 2919 = 2918
    // + 1.
    ASSERT_EQ(frame.size(), 2923u);
    EXPECT_EQ(message.payloadLength(), 2918u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), fromHex("FA 0B 67 6C 02 05"));
}

// The parameter is the protocol version.
class ImportRecord : public Import, public ::testing::WithParamInterface<int> {};

// Each mode slice carries the stored set (not the working copy) in the layout
// the independent encoder writes.
TEST_P(ImportRecord, ModeSlicesCarryEveryFieldOfTheStoredSets)
{
    const DeviceState state = testing::distinctState(GetParam());
    storeState(state);
    // Resets the working copy to defaults, so a slice built from it instead of the stored mode
    // would not match.
    DataCenter::activeMode = ModeModel();
    for (int slice = 0; slice < 6; ++slice) {
        SCOPED_TRACE("slice " + std::to_string(slice));
        const Bytes payload = ImportMessage(slice, DeviceParameterSet::storedValues()).payload();
        ASSERT_EQ(payload.size(), GetParam() == 1 ? 2918u : 3020u);
        EXPECT_EQ(payload[0], 2);
        EXPECT_EQ(payload[1], slice);
        const Bytes expected = testing::encodeModeRecord(state.modes[slice], slice, GetParam(), testing::RouteForm::Import);
        // The first two payload bytes, code and slice, are checked above; the encoder writes only
        // the record behind them.
        EXPECT_EQ(toHex(Bytes(payload.begin() + 2, payload.end())), toHex(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, ImportRecord, ::testing::Values(1, 2));

// Values outside their fields go out as the nearest value the field holds, never as their low bits.
TEST_F(Import, ValuesOutsideTheirFieldsSaturate)
{
    DataCenter::protocolVersion = 2;
    ModeModel& mode = DataCenter::modes[0];
    mode.volumes[0] = -3300;                // -132 steps: would wrap to +31 dB
    mode.volumes[1] = 3300;                 // +132 steps
    mode.equalizers[0][0].gain = -3225;     // -129 steps: would wrap to +31.75 dB
    mode.delays[0] = 70000;
    mode.equalizers[0][0].frequency = -5;
    mode.equalizers[0][0].qValue = 300;
    mode.masterVolume = -200;
    mode.highRoute[0][0] = 200;             // would spill into the phase bit
    mode.noises[0].value = -300;
    const Bytes payload = ImportMessage(0, DeviceParameterSet::storedValues()).payload();
    // ModeRecord offsets count from the start of the record, so the code and slice bytes are added
    // here. at() throws if an offset lies past the payload.
    const auto at = [&](std::size_t offset) { return payload.at(ImportMessage::kRecordOffset + offset); };
    EXPECT_EQ(at(ModeRecord::kVolumes), 0x80);
    EXPECT_EQ(at(ModeRecord::kVolumes + 1), 0x7F);
    EXPECT_EQ(at(ModeRecord::kGains), 0x80);
    // Delays are unsigned and two bytes wide, so 70000 stops at 65535 and both bytes read FF.
    EXPECT_EQ(at(ModeRecord::kDelays), 0xFF);
    EXPECT_EQ(at(ModeRecord::kDelays + 1), 0xFF);
    EXPECT_EQ(at(ModeRecord::kFrequencies), 0x00);
    EXPECT_EQ(at(ModeRecord::kFrequencies + 1), 0x00);
    EXPECT_EQ(at(ModeRecord::kQValues), 0xFF);
    EXPECT_EQ(at(ModeRecord::kMasterVolume), 0x80);
    // The limit is 100 percent, not the byte's maximum: 200 would set bit 7, which carries the
    // phase.
    EXPECT_EQ(at(ModeRecord::kHighRoutes), 100);
    EXPECT_EQ(at(ModeRecord::kNoiseGates), 0x80);
}

TEST_F(Import, DeviceSlicesCarryTheDeviceRecordAndDifferOnlyInTheSliceByte)
{
    storeState(testing::distinctState(2));
    // Ten bytes fill the name field completely, leaving no terminating zero, while the empty name
    // gives ten zeros.
    DataCenter::inputNames[0] = "0123456789";
    DataCenter::inputNames[1] = "";
    const Bytes six = ImportMessage(6, DeviceParameterSet::storedValues()).data();
    const Bytes seven = ImportMessage(7, DeviceParameterSet::storedValues()).data();
    ASSERT_EQ(six.size(), 330u);
    EXPECT_EQ(Bytes(six.begin(), six.begin() + 4), fromHex("FA 01 46 41"));
    EXPECT_EQ(six[5], 6);
    EXPECT_EQ(seven[5], 7);
    Bytes sixAsSeven = six;
    sixAsSeven[5] = 7;
    // Raising the slice byte from 6 to 7 raises the payload sum by one. The cast lets FF wrap to
    // 00, as the checksum itself does. The header bytes stay equal because they do not cover the
    // slice.
    sixAsSeven.back() = static_cast<std::uint8_t>(sixAsSeven.back() + 1);
    EXPECT_EQ(sixAsSeven, seven);

    const std::size_t record = 6; // frame header + code + slice
    EXPECT_EQ(six[record + 0], 7);    // source
    EXPECT_EQ(six[record + 1], 1);    // Bluetooth slave
    EXPECT_EQ(six[record + 2], 0x2D); // saved modes
    EXPECT_EQ(Bytes(six.begin() + record + 3, six.begin() + record + 13), fromHex("30 31 32 33 34 35 36 37 38 39"));
    EXPECT_EQ(Bytes(six.begin() + record + 13, six.begin() + record + 23), Bytes(10, 0));
    const std::string last = DataCenter::outputNames[15]; // "高音右", 9 bytes
    // Three single bytes and 16 input names of ten bytes put the output names at 163; output 15
    // starts 150 bytes further on.
    EXPECT_EQ(std::string(six.begin() + record + 163 + 150, six.begin() + record + 163 + 159), last);
    EXPECT_EQ(six[record + 163 + 159], 0);
}

TEST_F(Import, RouteBytesCarryPhaseAndPercentageEvenForUnavailableInputs)
{
    DataCenter::protocolVersion = 2;
    ModeModel& mode = DataCenter::modes[1];
    // The two inputs differ in their second value, yet both routes must come out with phase bit
    // and percentage.
    mode.highInputs[4] = InputModel{1, 0};
    mode.highRoute[4][3] = 50;
    mode.lowInputs[2] = InputModel{1, 1};
    mode.lowRoute[2][0] = 40;
    const Bytes payload = ImportMessage(1, DeviceParameterSet::storedValues()).payload();
    // Two bytes precede the record and an input has 16 route bytes. 0x80 + 50 is B2; the low
    // routes begin 16 * 16 = 256 bytes after the high ones, and 0x80 + 40 is A8.
    EXPECT_EQ(payload[2 + 2554 + 16 * 4 + 3], 0xB2);
    EXPECT_EQ(payload[2 + 2810 + 16 * 2 + 0], 0xA8);
}

TEST_F(Import, VolumesAndGainsAreRoundedToTheNearestStep)
{
    struct Case {
        int centibels;
        int steps;
    };
    // The pairs lie on either side of a half step: -1012 / 25 is -40.48 and gives -40, -1013 / 25
    // is -40.52 and gives -41. The single volume command differs, as it truncates -1013 to -40.
    const Case cases[] = {{-1012, -40}, {-1013, -41}, {1262, 50}, {1263, 51}, {-12, 0}, {-13, -1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centibels);
        DataCenter::modes[0].volumes[2] = c.centibels;
        DataCenter::modes[0].equalizers[1][3].gain = c.centibels;
        const Bytes payload = ImportMessage(0, DeviceParameterSet::storedValues()).payload();
        EXPECT_EQ(static_cast<std::int8_t>(payload[2 + 1 + 2]), c.steps);
        // Gains start at record offset 241 with 36 bytes per channel, so this is channel 1, band
        // 3.
        EXPECT_EQ(static_cast<std::int8_t>(payload[2 + 241 + 36 + 3]), c.steps);
    }
}

TEST_F(Import, ThePayloadIsComposedWhenTheMessageIsMade)
{
    DataCenter::protocolVersion = 2;
    const ImportMessage message(2, DeviceParameterSet::storedValues());
    const Bytes first = message.data();
    DataCenter::modes[2].delays[0] = 999;
    EXPECT_EQ(message.data(), first);
    EXPECT_EQ(message.length(), first.size());
    // A message made after the change does differ, which proves that the changed delay belongs to
    // this slice.
    EXPECT_NE(ImportMessage(2, DeviceParameterSet::storedValues()).data(), first);

    EXPECT_TRUE(MessageCenter::sendMessage(message));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].frame, first);
}

TEST_F(Import, ASliceOutsideTheEightIsRefused)
{
    // Valid slices are 0 to 7, so these are the nearest numbers on either side. The constructor
    // itself throws, before any frame is asked for.
    EXPECT_THROW(ImportMessage(8, DeviceParameterSet{}), std::out_of_range);
    EXPECT_THROW(ImportMessage(-1, DeviceParameterSet{}), std::out_of_range);
}

} // namespace
} // namespace korvell
