/*
 * Checks, byte for byte, the frames that host commands turn into and what sending them does. A
 * table drives one parameterised test: a row builds a message from plain values, and data() has to
 * return EE, a code, the payload length, the payload and a checksum that is the byte sum of the
 * payload. Other tests cover saturation, the whole-channel equalizer commands and
 * MessageCenter::sendMessage(), which logs a frame and hands it to the current transport.
 * DataCenter and Communicator are reached through static members, so a test that takes the
 * transport away puts it back before it ends.
 */
#include "protocol_fixture.h"

#include "core/protocol/v1/ack_message.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/bluetooth_slave_message.h"
#include "core/protocol/v1/cross_over_message.h"
#include "core/protocol/v1/delay_message.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/equalizer_frequency_message.h"
#include "core/protocol/v1/equalizer_gain_message.h"
#include "core/protocol/v1/equalizer_q_value_message.h"
#include "core/protocol/v1/frequency_message.h"
#include "core/protocol/v1/frequency_mix_message.h"
#include "core/protocol/v1/gain_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/v1/master_volume_message.h"
#include "core/protocol/v1/mix_mask_message.h"
#include "core/protocol/v1/mix_message.h"
#include "core/protocol/v1/mute_message.h"
#include "core/protocol/v1/noise_message.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/v1/phase_message.h"
#include "core/protocol/v1/q_value_message.h"
#include "core/protocol/v1/rename_message.h"
#include "core/protocol/v1/reserve1_message.h"
#include "core/protocol/v1/reserve2_message.h"
#include "core/protocol/v1/reserve3_message.h"
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/v1/save_message.h"
#include "core/protocol/v1/source_message.h"
#include "core/protocol/v1/volume_message.h"
#include "core/util/console_capture.h"

#include <functional>
#include <memory>

namespace korvell {
namespace {

// Returns a reference, so assignments through it change the store itself and not a copy.
ModeModel& active() { return DataCenter::activeMode; }

// The frames of these cases are those the messages sent when they still read the
// store (and those of docs/wire-protocol.md): made from values, every byte stays.
struct HostCase {
    const char* name;
    // A factory rather than a finished message: the table is filled during static initialisation,
    // while the message is built only when its test runs.
    std::function<std::unique_ptr<Message>()> make;
    // Hex text with spaces; the test passes it through fromHex() and toHex() before comparing, so
    // spacing and letter case do not matter.
    const char* frame;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

// Captures the arguments by value, because the returned factory runs long after the call that
// created it has ended. T has to be named by the caller, while Args are deduced.
template <typename T, typename... Args>
std::function<std::unique_ptr<Message>()> make(Args... args)
{
    return [=] { return std::make_unique<T>(args...); };
}

// Starts from the model's defaults and changes four fields. In the expected frame the two flags
// show up as 0x21 (bits 0 and 5), followed by a value and time pair per gate; gate 1 gives A6 14,
// which is -90 and 20.
NoiseMessage::Gates noiseGates()
{
    NoiseMessage::Gates gates = ModeModel().noises;
    gates[0].isOn = 1;
    gates[2].standby = true;
    gates[1].value = -90;
    gates[1].time = 20;
    return gates;
}

// 255 marks the slot as free and goes out unchanged as FF in third place of the payload.
MixMaskMessage::Sources mixSourcesWithSlot2Free()
{
    MixMaskMessage::Sources sources = ModeModel().mixSources;
    sources[2] = 255;
    return sources;
}

// Some codes carry the output: volume is 0x10 plus the output, delay 0x20 plus the output. Volumes
// travel in steps of 25, so -1000 becomes -40 (D8), and -1013 is cut to -40 as well. The
// single-band gain is sent unscaled in 16 bits: -300 is FE D4. An inverted mix sets bit 7 over the
// percentage, so 50 becomes B2. Names fill ten bytes, padded with zeros; three Chinese characters
// take nine bytes in UTF-8 and leave one zero.
const HostCase kHostCases[] = {
    {"mute output 2", make<MuteMessage>(2, 1), "EE 03 02 02 01 03"},
    {"source 2", make<SourceMessage>(2), "EE 05 01 02 02"},
    {"delay 300 on output 3", make<DelayMessage>(3, 300), "EE 23 02 01 2C 2D"},
    {"volume -1000 on output 0", make<VolumeMessage>(0, -1000), "EE 10 01 D8 D8"},
    {"volume -1 truncates to 0", make<VolumeMessage>(0, -1), "EE 10 01 00 00"},
    {"volume -1013 truncates to -40", make<VolumeMessage>(5, -1013), "EE 15 01 D8 D8"},
    {"crossover output 1", make<CrossOverMessage>(1, CrossOverModel{80, -24, 20000, 0}),
     "EE 51 07 01 00 50 E8 4E 20 00 A7"},
    {"mix slot 1 on output 4, 50 % inverted", make<MixMessage>(3, 1, 4, 50, 1), "EE 0D 04 02 03 04 B2 BB"},
    {"high-level input 5 on output 9", make<MixMessage>(0, 5, 9, 100, 0), "EE 0D 04 00 05 09 64 72"},
    {"save into mode memory 4", make<SaveMessage>(3), "EE F3 01 03 03"},
    {"effect MODE 1", make<EffectMessage>(0), "EE 01 01 00 00"},
    {"effect MODE 6", make<EffectMessage>(5), "EE 01 01 05 05"},
    {"master volume -10", make<MasterVolumeMessage>(-10), "EE 07 01 F6 F6"},
    {"phase output 15", make<PhaseMessage>(15, 1), "EE 3F 01 01 01"},
    {"reset", make<ResetMessage>(), "EE 0F 01 00 00"},
    {"Bluetooth slave on", make<BluetoothSlaveMessage>(true), "EE F5 01 01 01"},
    {"reserve 1 checked", make<Reserve1Message>(true), "EE FA 01 01 01"},
    {"reserve 2 unchecked", make<Reserve2Message>(false), "EE FB 01 00 00"},
    {"reserve 3 checked", make<Reserve3Message>(true), "EE FC 01 01 01"},
    {"ack of a band mask", make<AckMessage>(249, 1), "EE FD 02 F9 01 FA"},
    {"noise gates", [] { return std::make_unique<NoiseMessage>(noiseGates()); }, "EE 0E 07 21 BF 0A A6 14 BF 0A 6D"},
    {"frequency mixing defaults", [] { return std::make_unique<FrequencyMixMessage>(ModeModel().frequencyMix); },
     "EE F2 03 00 32 32 64"},
    {"mix mask with slot 2 free", [] { return std::make_unique<MixMaskMessage>(mixSourcesWithSlot2Free()); },
     "EE F8 06 00 01 FF 03 04 05 0C"},
    {"single-band gain -300", make<GainMessage>(2, 5, -300), "EE E0 04 02 05 FE D4 D9"},
    {"single-band Q", make<QValueMessage>(0, 35, 100), "EE E1 03 00 23 64 87"},
    {"single-band frequency", make<FrequencyMessage>(15, 0, 1000), "EE E2 04 0F 00 03 E8 FA"},
    {"rename output 1 to AB", make<RenameMessage>(1, 0, std::string("AB")),
     "EE F4 0C 01 00 41 42 00 00 00 00 00 00 00 00 84"},
    {"rename input 3 to a 10-byte name", make<RenameMessage>(0, 3, std::string("0123456789")),
     "EE F4 0C 00 03 30 31 32 33 34 35 36 37 38 39 10"},
    {"rename to three Chinese characters", make<RenameMessage>(0, 0, std::string("低音炮")),
     "EE F4 0C 00 00 E4 BD 8E E9 9F B3 E7 82 AE 00 81"},
    {"greeting with the host's time", make<InitMessage>(LocalDateTime{2023, 8, 6, 14, 5, 9}),
     "EE F7 08 01 07 E7 08 06 0E 05 09 19"},
};

class HostMessageFrame : public ProtocolTest, public ::testing::WithParamInterface<HostCase> {};

// Besides the bytes, this ties length() and payloadLength() to the frame that was really built.
// The frames are compared as hex text so that a failure shows readable bytes.
TEST_P(HostMessageFrame, BuildsTheFrameFromItsValues)
{
    const auto message = GetParam().make();
    const Bytes frame = message->data();
    EXPECT_EQ(toHex(frame), toHex(fromHex(GetParam().frame)));
    EXPECT_EQ(frame.size(), message->length());
    EXPECT_EQ(frame[Message::kLengthOffset], message->payloadLength());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HostMessageFrame, ::testing::ValuesIn(kHostCases));

TEST(Checksum, IsTheByteSumModulo256AndIgnoresCodeAndLength)
{
    // 255 + 255 + 1 is 511, or 0x1FF, of which the low byte FF remains. An empty payload sums to
    // 0.
    EXPECT_EQ(Message::checksum(fromHex("FF FF 01")), 0xFF);
    EXPECT_EQ(Message::checksum(Bytes{}), 0);
    EXPECT_EQ(fromHex("EE 03 02 02 01 03").back(), fromHex("EE 07 02 02 01 03").back());
}

// A message is fixed when it is made: a later change of the store does not reach it.
TEST_F(ProtocolTest, HostMessagesCarryTheValuesTheyWereMadeWith)
{
    active().delays[3] = 1;
    active().equalizers[2][0].gain = 100;
    // Both messages are made from the first set of values; the store is overwritten only
    // afterwards.
    const DelayMessage delay(3, active().delays[3]);
    const EqualizerGainMessage gains(2, active().equalizers[2]);
    // Kept from before the change, to compare with what the same message returns after it.
    const Bytes gainFrame = gains.data();
    active().delays[3] = 2;
    active().equalizers[2][0].gain = -100;
    EXPECT_EQ(delay.data(), fromHex("EE 23 02 00 01 01"));
    EXPECT_EQ(gains.data(), gainFrame);
    // The payload starts after EE, code and length, so bytes 3 and 4 are the gain of band 0: 100
    // is 0x0064, not the -100 stored later.
    EXPECT_EQ(toHex(Bytes(gainFrame.begin() + 3, gainFrame.begin() + 5)), "0064");
}

// A stored value outside its field goes out as the nearest value the field holds, never as its low bits.
TEST_F(ProtocolTest, CommandsSaturateValuesOutsideTheirFields)
{
    // Local copies take the out-of-range values here, so the store stays untouched.
    ChannelBands bands = ModeModel().equalizers[3];
    bands[0].gain = -40000;
    NoiseMessage::Gates gates = ModeModel().noises;
    gates[0].time = 500;

    EXPECT_EQ(toHex(VolumeMessage(0, -3300).payload()), "80"); // -132 steps: the low byte would read +31 dB
    EXPECT_EQ(toHex(VolumeMessage(1, 3300).payload()), "7f");
    EXPECT_EQ(toHex(MasterVolumeMessage(300).payload()), "7f");
    // Delays, frequencies and Q values are unsigned on the wire, so a negative number stops at 0,
    // whereas gains and volumes stop at the signed limits.
    EXPECT_EQ(toHex(DelayMessage(2, -1).payload()), "0000");
    EXPECT_EQ(toHex(GainMessage(1, 2, 40000).payload()), "01027fff");
    EXPECT_EQ(toHex(FrequencyMessage(1, 2, 70000).payload()), "0102ffff");
    EXPECT_EQ(toHex(QValueMessage(1, 2, -3).payload()), "010200");
    const Bytes gains = EqualizerGainMessage(3, bands).payload();
    EXPECT_EQ(toHex(Bytes(gains.begin(), gains.begin() + 2)), "8000");
    // The payload is output, low frequency, its signed byte, high frequency, its signed byte: -20
    // becomes 0000, -200 becomes 80, 90000 becomes ffff and 200 becomes 7f.
    EXPECT_EQ(toHex(CrossOverMessage(4, CrossOverModel{-20, -200, 90000, 200}).payload()), "04000080ffff7f");
    EXPECT_EQ(toHex(MixMessage(0, 0, 5, 200, 0).payload()), "00000564"); // would spill into the phase bit
    // Index 0 holds the flags and index 1 the value of gate 0, so index 2 is its time; 500 stops
    // at 127.
    EXPECT_EQ(NoiseMessage(gates).payload().at(2), 0x7F);
    EXPECT_EQ(toHex(FrequencyMixMessage({1, 255, -1}).payload()), "01ffff"); // not set, in both stored forms
}

// One row per whole-channel command, so that the three share a single set of checks.
struct ChannelEqCase {
    const char* name;
    std::function<std::unique_ptr<Message>(int)> make;
    // 36 bands plus a five-byte mask: 36 * 2 + 5 = 77 for two-byte values, 36 + 5 = 41 for
    // one-byte values.
    std::size_t payloadLength;
    // The channel number is added to this to get the code byte; the band check also uses it to
    // choose which stored field to compare.
    std::uint8_t codeBase;
};

TEST_F(ProtocolTest, WholeChannelEqualizerCommandsCarryEveryBandAndTheMask)
{
    // The lambdas read the store when they are called, so the bands filled in below still reach
    // the messages.
    const ChannelEqCase cases[] = {
        {"gain", [](int ch) { return std::make_unique<EqualizerGainMessage>(ch, active().equalizers[ch]); }, 77, 64},
        {"frequency", [](int ch) { return std::make_unique<EqualizerFrequencyMessage>(ch, active().equalizers[ch]); },
         77, 128},
        {"Q", [](int ch) { return std::make_unique<EqualizerQValueMessage>(ch, active().equalizers[ch]); }, 41, 112},
    };
    auto& bands = active().equalizers[7];
    // Gain, frequency and Q differ from band to band, so a shifted or swapped band fails the
    // check. All values stay inside their fields; the last band has -3500, 17520 and 45.
    for (int band = 0; band < kBandCount; ++band)
        bands[band] = EqualizerModel{0, -100 * band, 20 + 500 * band, 10 + band};
    // The first and last band sit at opposite ends of the mask: bit 0 in its last byte, bit 35 as
    // 08 in its first.
    bands[0].valid = 1;
    bands[35].valid = 1;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frame = c.make(7)->data();
        // Four bytes surround the payload: three of header and one checksum. This has to be an
        // ASSERT, because the reads below rely on the size.
        ASSERT_EQ(frame.size(), c.payloadLength + 4);
        EXPECT_EQ(frame[1], c.codeBase + 7);
        EXPECT_EQ(frame[2], c.payloadLength);
        // Bands 0..35 in order, then bands 0 and 35 valid: 08 00 00 00 01.
        EXPECT_EQ(Bytes(frame.end() - 6, frame.end() - 1), fromHex("08 00 00 00 01"));
        const std::size_t width = (c.payloadLength - 5) / kBandCount;
        for (int band = 0; band < kBandCount; ++band) {
            const std::uint8_t* value = frame.data() + 3 + width * band;
            // Two-byte values are big-endian and read back as signed, which negative gains need.
            // Frequencies pass through the same cast, so test values above 32767 would come back
            // negative.
            const int read = width == 2 ? static_cast<std::int16_t>((value[0] << 8) | value[1]) : value[0];
            const EqualizerModel& expected = bands[band];
            const int stored = c.codeBase == 64 ? expected.gain : c.codeBase == 128 ? expected.frequency : expected.qValue;
            EXPECT_EQ(read, stored) << "band " << band;
        }
    }
}

TEST_F(ProtocolTest, GainCommandLogsTheMaskAndAClearedBandLeavesIt)
{
    active().equalizers[0][0].valid = 1;
    active().equalizers[0][35].valid = 1;
    // Has to exist before the command is built, or the logged mask would be missed.
    ConsoleCapture console;
    EqualizerGainMessage(0, active().equalizers[0]).data();
    // Bits 35 and 0 give 34359738368 + 1, a number that does not fit in 32 bits.
    EXPECT_TRUE(console.contains("MASK: 34359738369"));

    active().equalizers[0][35].valid = 0;
    const Bytes frame = EqualizerGainMessage(0, active().equalizers[0]).data();
    EXPECT_EQ(Bytes(frame.end() - 6, frame.end() - 1), fromHex("00 00 00 00 01"));
}

TEST_F(ProtocolTest, SendingBuildsOnceLogsAndHandsTheFrameToTheTransport)
{
    ConsoleCapture console;
    EXPECT_TRUE(MessageCenter::sendMessage(SourceMessage(2)));
    // Exactly one frame arrives for one call; the ASSERT guards the indexing that follows.
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE 05 01 02 02"));
    EXPECT_FALSE(transport.sent[0].secret);
    EXPECT_TRUE(console.contains("SENDING: ee05010202"));
}

TEST_F(ProtocolTest, WithoutATransportTheFrameIsLoggedAndDropped)
{
    // With no current transport, sendMessage() reports false but still logs the frame.
    Communicator::setCurrent(nullptr);
    ConsoleCapture console;
    EXPECT_FALSE(MessageCenter::sendMessage(SaveMessage(3)));
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_TRUE(console.contains("eef3010303"));
    // Restores the fixture's transport. The checks above are EXPECTs, which do not leave the test
    // on failure, so this line is still reached.
    Communicator::setCurrent(&transport);
}

TEST_F(ProtocolTest, PasswordsNeverReachTheConsole)
{
    // 123456 = 00 01 E2 40, 654321 = 00 09 FB F1
    ConsoleCapture console;
    EXPECT_TRUE(MessageCenter::sendMessage(AuthenticateMessage(123456)));
    EXPECT_TRUE(MessageCenter::sendMessage(PasswordMessage(654321)));
    // The failing path logs dropped frames too, so it is tried with a password as well.
    Communicator::setCurrent(nullptr);
    EXPECT_FALSE(MessageCenter::sendMessage(AuthenticateMessage(123456)));
    Communicator::setCurrent(&transport);

    // Only the two sends made with a transport count; the third was dropped.
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE F0 09 01 00 01 E2 40 01 00 00 00 25"));
    EXPECT_EQ(transport.sent[1].frame, fromHex("EE F1 04 00 09 FB F1 F5"));
    EXPECT_TRUE(transport.sent[0].secret);
    EXPECT_TRUE(transport.sent[1].secret);
    EXPECT_EQ(AuthenticateMessage(123456).describe().find("e240"), std::string::npos);
    for (const std::string& line : console.lines()) {
        // Looks for both numbers in decimal and in the lowercase hex of the send log, with and
        // without the leading zero.
        for (const char* secret : {"01e240", "1e240", "09fbf1", "9fbf1", "123456", "654321"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

} // namespace
} // namespace korvell
