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

ModeModel& active() { return DataCenter::activeMode; }

struct HostCase {
    const char* name;
    std::function<void()> prepare;
    std::function<std::unique_ptr<Message>()> make;
    const char* frame;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

template <typename T, typename... Args>
std::function<std::unique_ptr<Message>()> make(Args... args)
{
    return [=] { return std::make_unique<T>(args...); };
}

const HostCase kHostCases[] = {
    {"mute output 2", [] { DataCenter::mutes[2] = 1; }, make<MuteMessage>(2), "EE 03 02 02 01 03"},
    {"source 2", [] { DataCenter::source = 2; }, make<SourceMessage>(), "EE 05 01 02 02"},
    {"delay 300 on output 3", [] { active().delays[3] = 300; }, make<DelayMessage>(3), "EE 23 02 01 2C 2D"},
    {"volume -1000 on output 0", [] { active().volumes[0] = -1000; }, make<VolumeMessage>(0), "EE 10 01 D8 D8"},
    {"volume -1 truncates to 0", [] { active().volumes[0] = -1; }, make<VolumeMessage>(0), "EE 10 01 00 00"},
    {"volume -1013 truncates to -40", [] { active().volumes[5] = -1013; }, make<VolumeMessage>(5), "EE 15 01 D8 D8"},
    {"crossover output 1",
     [] { active().crossOvers[1] = CrossOverModel{80, -24, 20000, 0}; },
     make<CrossOverMessage>(1), "EE 51 07 01 00 50 E8 4E 20 00 A7"},
    {"mix slot 1 on output 4, 50 % inverted",
     [] {
         active().mixRoute[1][4] = 50;
         active().mixInputs[1].phase = 1;
     },
     make<MixMessage>(3, 1, 4), "EE 0D 04 02 03 04 B2 BB"},
    {"high-level input 5 on output 9", [] { active().highRoute[5][9] = 100; }, make<MixMessage>(0, 5, 9),
     "EE 0D 04 00 05 09 64 72"},
    {"save into mode memory 4", [] {}, make<SaveMessage>(3), "EE F3 01 03 03"},
    {"effect MODE 1", [] { DataCenter::activeIndex = 0; }, make<EffectMessage>(), "EE 01 01 00 00"},
    {"effect MODE 6", [] { DataCenter::activeIndex = 5; }, make<EffectMessage>(), "EE 01 01 05 05"},
    {"master volume -10", [] { active().masterVolume = -10; }, make<MasterVolumeMessage>(), "EE 07 01 F6 F6"},
    {"phase output 15", [] { active().phases[15] = 1; }, make<PhaseMessage>(15), "EE 3F 01 01 01"},
    {"reset", [] {}, make<ResetMessage>(), "EE 0F 01 00 00"},
    {"Bluetooth slave on", [] { DataCenter::bluetoothSlave = true; }, make<BluetoothSlaveMessage>(), "EE F5 01 01 01"},
    {"reserve 1 checked", [] {}, make<Reserve1Message>(true), "EE FA 01 01 01"},
    {"reserve 2 unchecked", [] {}, make<Reserve2Message>(false), "EE FB 01 00 00"},
    {"reserve 3 checked", [] {}, make<Reserve3Message>(true), "EE FC 01 01 01"},
    {"ack of a band mask", [] {}, make<AckMessage>(249, 1), "EE FD 02 F9 01 FA"},
    {"noise gates",
     [] {
         active().noises[0].isOn = 1;
         active().noises[2].standby = true;
         active().noises[1].value = -90;
         active().noises[1].time = 20;
     },
     make<NoiseMessage>(), "EE 0E 07 21 BF 0A A6 14 BF 0A 6D"},
    {"frequency mixing defaults", [] {}, make<FrequencyMixMessage>(), "EE F2 03 00 32 32 64"},
    {"mix mask with slot 2 free", [] { active().mixSources[2] = 255; }, make<MixMaskMessage>(),
     "EE F8 06 00 01 FF 03 04 05 0C"},
    {"single-band gain -300", [] { active().equalizers[2][5].gain = -300; }, make<GainMessage>(2, 5),
     "EE E0 04 02 05 FE D4 D9"},
    {"single-band Q", [] { active().equalizers[0][35].qValue = 100; }, make<QValueMessage>(0, 35),
     "EE E1 03 00 23 64 87"},
    {"single-band frequency", [] { active().equalizers[15][0].frequency = 1000; }, make<FrequencyMessage>(15, 0),
     "EE E2 04 0F 00 03 E8 FA"},
    {"rename output 1 to AB", [] { DataCenter::outputNames[0] = "AB"; }, make<RenameMessage>(1, 0),
     "EE F4 0C 01 00 41 42 00 00 00 00 00 00 00 00 84"},
    {"rename input 3 to a 10-byte name", [] { DataCenter::inputNames[3] = "0123456789"; }, make<RenameMessage>(0, 3),
     "EE F4 0C 00 03 30 31 32 33 34 35 36 37 38 39 10"},
    {"rename to three Chinese characters", [] { DataCenter::inputNames[0] = "低音炮"; }, make<RenameMessage>(0, 0),
     "EE F4 0C 00 00 E4 BD 8E E9 9F B3 E7 82 AE 00 81"},
    {"greeting with the host's time",
     [] { LocalClock::setFixed(LocalDateTime{2023, 8, 6, 14, 5, 9}); },
     make<InitMessage>(), "EE F7 08 01 07 E7 08 06 0E 05 09 19"},
};

class HostMessageFrame : public ProtocolTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostMessageFrame, BuildsTheFrameFromTheStore)
{
    GetParam().prepare();
    const auto message = GetParam().make();
    const Bytes frame = message->data();
    EXPECT_EQ(toHex(frame), toHex(fromHex(GetParam().frame)));
    EXPECT_EQ(frame.size(), message->length());
    EXPECT_EQ(frame[Message::kLengthOffset], message->payloadLength());
}

INSTANTIATE_TEST_SUITE_P(Catalogue, HostMessageFrame, ::testing::ValuesIn(kHostCases));

TEST(Checksum, IsTheByteSumModulo256AndIgnoresCodeAndLength)
{
    EXPECT_EQ(Message::checksum(fromHex("FF FF 01")), 0xFF);
    EXPECT_EQ(Message::checksum(Bytes{}), 0);
    EXPECT_EQ(fromHex("EE 03 02 02 01 03").back(), fromHex("EE 07 02 02 01 03").back());
}

TEST_F(ProtocolTest, MessagesReadTheStoreWhenTheFrameIsBuilt)
{
    const DelayMessage message(3);
    active().delays[3] = 1;
    const Bytes first = message.data();
    active().delays[3] = 2;
    EXPECT_NE(first, message.data());
    EXPECT_EQ(message.data()[4], 2);
}

// A stored value outside its field goes out as the nearest value the field holds, never as its low bits.
TEST_F(ProtocolTest, CommandsSaturateValuesOutsideTheirFields)
{
    active().volumes[0] = -3300; // -132 steps: the low byte would read +31 dB
    active().volumes[1] = 3300;
    active().masterVolume = 300;
    active().delays[2] = -1;
    active().equalizers[1][2] = EqualizerModel{1, 40000, 70000, -3};
    active().equalizers[3][0].gain = -40000;
    active().crossOvers[4] = CrossOverModel{-20, -200, 90000, 200};
    active().highRoute[0][5] = 200; // would spill into the phase bit
    active().noises[0].time = 500;
    active().frequencyMix = {1, 255, -1}; // not set, in both stored forms

    EXPECT_EQ(toHex(VolumeMessage(0).payload()), "80");
    EXPECT_EQ(toHex(VolumeMessage(1).payload()), "7f");
    EXPECT_EQ(toHex(MasterVolumeMessage().payload()), "7f");
    EXPECT_EQ(toHex(DelayMessage(2).payload()), "0000");
    EXPECT_EQ(toHex(GainMessage(1, 2).payload()), "01027fff");
    EXPECT_EQ(toHex(FrequencyMessage(1, 2).payload()), "0102ffff");
    EXPECT_EQ(toHex(QValueMessage(1, 2).payload()), "010200");
    const Bytes gains = EqualizerGainMessage(3).payload();
    EXPECT_EQ(toHex(Bytes(gains.begin(), gains.begin() + 2)), "8000");
    EXPECT_EQ(toHex(CrossOverMessage(4).payload()), "04000080ffff7f");
    EXPECT_EQ(toHex(MixMessage(0, 0, 5).payload()), "00000564");
    EXPECT_EQ(NoiseMessage().payload().at(2), 0x7F);
    EXPECT_EQ(toHex(FrequencyMixMessage().payload()), "01ffff");
}

struct ChannelEqCase {
    const char* name;
    std::function<std::unique_ptr<Message>(int)> make;
    std::size_t payloadLength;
    std::uint8_t codeBase;
};

TEST_F(ProtocolTest, WholeChannelEqualizerCommandsCarryEveryBandAndTheMask)
{
    const ChannelEqCase cases[] = {
        {"gain", [](int ch) { return std::make_unique<EqualizerGainMessage>(ch); }, 77, 64},
        {"frequency", [](int ch) { return std::make_unique<EqualizerFrequencyMessage>(ch); }, 77, 128},
        {"Q", [](int ch) { return std::make_unique<EqualizerQValueMessage>(ch); }, 41, 112},
    };
    auto& bands = active().equalizers[7];
    for (int band = 0; band < kBandCount; ++band)
        bands[band] = EqualizerModel{0, -100 * band, 20 + 500 * band, 10 + band};
    bands[0].valid = 1;
    bands[35].valid = 1;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frame = c.make(7)->data();
        ASSERT_EQ(frame.size(), c.payloadLength + 4);
        EXPECT_EQ(frame[1], c.codeBase + 7);
        EXPECT_EQ(frame[2], c.payloadLength);
        // Bands 0..35 in order, then bands 0 and 35 valid: 08 00 00 00 01.
        EXPECT_EQ(Bytes(frame.end() - 6, frame.end() - 1), fromHex("08 00 00 00 01"));
        const std::size_t width = (c.payloadLength - 5) / kBandCount;
        for (int band = 0; band < kBandCount; ++band) {
            const std::uint8_t* value = frame.data() + 3 + width * band;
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
    ConsoleCapture console;
    EqualizerGainMessage(0).data();
    EXPECT_TRUE(console.contains("MASK: 34359738369"));

    active().equalizers[0][35].valid = 0;
    const Bytes frame = EqualizerGainMessage(0).data();
    EXPECT_EQ(Bytes(frame.end() - 6, frame.end() - 1), fromHex("00 00 00 00 01"));
}

TEST_F(ProtocolTest, SendingBuildsOnceLogsAndHandsTheFrameToTheTransport)
{
    DataCenter::source = 2;
    ConsoleCapture console;
    EXPECT_TRUE(MessageCenter::sendMessage(SourceMessage()));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE 05 01 02 02"));
    EXPECT_FALSE(transport.sent[0].secret);
    EXPECT_TRUE(console.contains("SENDING: ee05010202"));
}

TEST_F(ProtocolTest, WithoutATransportTheFrameIsLoggedAndDropped)
{
    Communicator::setCurrent(nullptr);
    ConsoleCapture console;
    EXPECT_FALSE(MessageCenter::sendMessage(SaveMessage(3)));
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_TRUE(console.contains("eef3010303"));
    Communicator::setCurrent(&transport);
}

TEST_F(ProtocolTest, PasswordsNeverReachTheConsole)
{
    // 123456 = 00 01 E2 40, 654321 = 00 09 FB F1
    ConsoleCapture console;
    EXPECT_TRUE(MessageCenter::sendMessage(AuthenticateMessage(123456)));
    EXPECT_TRUE(MessageCenter::sendMessage(PasswordMessage(654321)));
    Communicator::setCurrent(nullptr);
    EXPECT_FALSE(MessageCenter::sendMessage(AuthenticateMessage(123456)));
    Communicator::setCurrent(&transport);

    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].frame, fromHex("EE F0 09 01 00 01 E2 40 01 00 00 00 25"));
    EXPECT_EQ(transport.sent[1].frame, fromHex("EE F1 04 00 09 FB F1 F5"));
    EXPECT_TRUE(transport.sent[0].secret);
    EXPECT_TRUE(transport.sent[1].secret);
    EXPECT_EQ(AuthenticateMessage(123456).describe().find("e240"), std::string::npos);
    for (const std::string& line : console.lines()) {
        for (const char* secret : {"01e240", "1e240", "09fbf1", "9fbf1", "123456", "654321"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

} // namespace
} // namespace korvell
