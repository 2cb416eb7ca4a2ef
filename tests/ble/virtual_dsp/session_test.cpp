/*
 * Follows a connection to the simulated DSP from the greeting through the password exchange to the
 * end of the download, including dropped links and injected faults. Tests write host frames, then
 * let settle() advance the clock so that the queued answers go out as notifications, which are
 * read back as frames, as a raw stream or one by one with their times. A new connection takes
 * linkDown(), linkUp() and enabling notifications again, in that order, before another greeting is
 * written.
 */
#include "device_fixture.h"

#include <string>

namespace korvell {
namespace {

using host_bytes::DeviceFrame;
using std::chrono::milliseconds;

// Leaving out the payloads lets a whole exchange be compared as one list, so a missing, extra or
// reordered frame fails the test.
std::vector<std::pair<int, int>> kinds(const std::vector<DeviceFrame>& frames)
{
    std::vector<std::pair<int, int>> result;
    for (const auto& frame : frames)
        result.emplace_back(frame.version, frame.code);
    return result;
}

// (version, code) of the welcome: identity, reserve-button names, download.
const std::vector<std::pair<int, int>> kWelcome{{1, 9}, {1, 254}, {2, 0}};

VirtualDspSettings withPassword(int pin)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = pin;
    return settings;
}

using Session = DeviceFixture;

// The host time can only come from the greeting, the one frame written here.
TEST_F(Session, WithoutPasswordTheGreetingIsAnsweredWithIdentityNamesAndDownload)
{
    make();
    write(greeting());
    EXPECT_TRUE(notifications.empty()) << "answers are paced, never sent inside the write";
    settle();
    EXPECT_EQ(kinds(frames()), kWelcome);
    EXPECT_TRUE(dsp->passwordAccepted());
    EXPECT_EQ(dsp->hostTime(), (LocalDateTime{2024, 5, 17, 9, 30, 0}));
    EXPECT_EQ(dsp->downloadsSent(), 1);
}

// The first payload byte of a 246 frame tells the outcome: 1 asks for the password, 2 refuses it
// and 0 accepts it.
TEST_F(Session, PasswordIsAskedForAndAWrongOneIsRefused)
{
    make(withPassword(123456));
    write(greeting());
    settle();
    auto sent = frames();
    ASSERT_EQ(kinds(sent), (std::vector<std::pair<int, int>>{{1, 246}}));
    EXPECT_EQ(sent[0].payload, (Bytes{1, 0, 0}));

    clearOutput();
    write(authentication(654321));
    settle();
    sent = frames();
    ASSERT_EQ(kinds(sent), (std::vector<std::pair<int, int>>{{1, 246}}));
    EXPECT_EQ(sent[0].payload[0], 2);
    EXPECT_FALSE(dsp->passwordAccepted());
    EXPECT_FALSE(console.contains("654321"));
    EXPECT_FALSE(console.contains("123456"));

    // Commands of a connection that is not accepted change nothing.
    write(host_bytes::v1(5, {3}));
    settle();
    EXPECT_EQ(dsp->state().source, 0);
}

// Both frames are written without a pause, so the request for the password and its acceptance are
// queued ahead of the welcome and must leave in that order.
TEST_F(Session, CorrectPasswordIsAcceptedAndFollowedByTheWelcome)
{
    make(withPassword(123456));
    write(greeting());
    write(authentication(123456));
    settle();
    auto expected = kWelcome;
    expected.insert(expected.begin(), {{1, 246}, {1, 246}});
    const auto sent = frames();
    ASSERT_EQ(kinds(sent), expected);
    EXPECT_EQ(sent[1].payload[0], 0);
    EXPECT_TRUE(dsp->passwordAccepted());
}

// The device itself lives on across the dropped link, so the changed password must still hold when
// the next greeting arrives.
TEST_F(Session, PasswordMessageChangesThePasswordOfTheNextConnection)
{
    make();
    connectAccepted();
    // PasswordMessage: the new password as 32-bit, 000042 = 0x2A.
    write(host_bytes::v1(241, {0, 0, 0, 42}));
    settle();
    EXPECT_TRUE(dsp->passwordRequired());
    EXPECT_TRUE(dsp->passwordMatches(42));
    EXPECT_FALSE(console.contains("42"));

    dsp->linkDown();
    dsp->linkUp();
    dsp->setNotificationsEnabled(true);
    clearOutput();
    write(greeting());
    settle();
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0].payload[0], 1);
}

// The identity starts with the protocol version; the model takes bytes 3 to 12 and the firmware
// starts at 13, both padded with zeros. The names take 20 bytes each, so the third starts at 40,
// and an empty name leaves its field zero.
TEST_F(Session, IdentityAndReserveNamesFollowTheirTables)
{
    VirtualDspSettings settings;
    settings.protocolVersion = 1;
    settings.model = "DSP-8";
    settings.firmware = "V1.0";
    settings.reserveButtonNames = {"Sub", "", "低音炮"};
    make(settings);
    write(greeting());
    settle();
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 3u);
    const Bytes& identity = sent[0].payload;
    ASSERT_EQ(identity.size(), 64u);
    EXPECT_EQ(identity[0], 1);
    EXPECT_EQ(Bytes(identity.begin() + 3, identity.begin() + 13), (Bytes{'D', 'S', 'P', '-', '8', 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(identity.begin() + 13, identity.begin() + 17), (Bytes{'V', '1', '.', '0'}));
    EXPECT_EQ(identity[17], 0);

    const Bytes& names = sent[1].payload;
    ASSERT_EQ(names.size(), 60u);
    EXPECT_EQ(std::string(names.begin(), names.begin() + 3), "Sub");
    EXPECT_EQ(names[3], 0);
    EXPECT_EQ(names[20], 0);
    EXPECT_EQ(std::string(names.begin() + 40, names.begin() + 49), "低音炮");
    EXPECT_EQ(names[49], 0);
}

// Seven characters of three bytes make 21, one more than the field holds. A cut at 20 would split
// the last character, so only six, or 18 bytes, remain. This already shows in the settings, before
// anything is sent.
TEST_F(Session, ReserveNamesTooLongAreCutAtACharacterBoundary)
{
    VirtualDspSettings settings;
    settings.reserveButtonNames = {"一二三四五六七", "", ""}; // 21 bytes
    make(settings);
    EXPECT_EQ(dsp->settings().reserveButtonNames[0], "一二三四五六");
}

TEST_F(Session, NotificationsAreCutToSizeAndPaced)
{
    VirtualDspSettings settings;
    settings.notificationSize = 128;
    settings.notificationInterval = milliseconds(20);
    make(settings);
    write(greeting());
    settle();
    // Identity (68 bytes), names (64) and the 18500-byte download: 1 + 1 + 145 notifications.
    ASSERT_EQ(notifications.size(), 147u);
    // One notification leaves per interval, the first 20 ms after the greeting and not at time
    // zero.
    for (std::size_t i = 0; i < notifications.size(); ++i) {
        EXPECT_LE(notifications[i].size(), 128u);
        EXPECT_EQ(notifiedAt[i], milliseconds(20) * static_cast<int>(i + 1));
    }
    // Frames do not share a notification: the 68-byte identity leaves 60 bytes unused. The
    // download fills 144 notifications of 128 bytes, 18432 in all, and leaves 68 for the last.
    EXPECT_EQ(notifications[0].size(), 68u);
    EXPECT_EQ(notifications.back().size(), 18500u - 144u * 128u);
}

// The link must drop while the download is still running, which the transmitting() check makes
// sure of. An interrupted download does not count as sent.
TEST_F(Session, LinkDownStopsTheDownloadAndTheNextConnectionGreetsAgain)
{
    make();
    write(greeting());
    clock.advance(milliseconds(200));
    ASSERT_TRUE(dsp->transmitting());
    dsp->linkDown();
    const auto sentBefore = notifications.size();
    settle();
    EXPECT_EQ(notifications.size(), sentBefore);
    EXPECT_FALSE(dsp->passwordAccepted());
    EXPECT_EQ(dsp->downloadsSent(), 0);

    dsp->linkUp();
    dsp->setNotificationsEnabled(true);
    clearOutput();
    write(greeting());
    settle();
    EXPECT_EQ(kinds(frames()), kWelcome);
}

// Five bytes are too few for a frame. Were they kept, the next greeting would be appended to them
// and not be read from its own start.
TEST_F(Session, HalfWrittenFrameIsForgottenWhenTheLinkDrops)
{
    make();
    const Bytes hello = greeting();
    dsp->write(Bytes(hello.begin(), hello.begin() + 5));
    dsp->linkDown();
    dsp->linkUp();
    dsp->setNotificationsEnabled(true);
    write(greeting());
    settle();
    EXPECT_EQ(kinds(frames()), kWelcome);
}

// The limit counts download bytes only, so the identity and the names come on top: 68 + 64 + 5000
// = 5132.
TEST_F(Session, DropLinkFaultCutsTheDownloadAfterExactlyThatManyBytes)
{
    VirtualDspSettings settings;
    settings.faults.dropLinkAfterDownloadBytes = 5000;
    make(settings);
    write(greeting());
    settle();
    const Bytes all = stream();
    EXPECT_EQ(all.size(), 68u + 64u + 5000u);
    EXPECT_EQ(linkDrops, 1);
    EXPECT_FALSE(dsp->connected());
    EXPECT_EQ(dsp->downloadsSent(), 0);
    EXPECT_FALSE(dsp->settings().faults.dropLinkAfterDownloadBytes) << "a fault fires once";

    dsp->linkUp();
    dsp->setNotificationsEnabled(true);
    clearOutput();
    write(greeting());
    settle();
    EXPECT_EQ(kinds(frames()), kWelcome);
}

TEST_F(Session, CorruptFaultInvertsOneByteOfOneDownload)
{
    make();
    write(greeting());
    settle();
    const Bytes clean = stream();
    ASSERT_EQ(clean.size(), 68u + 64u + 18500u);

    VirtualDspSettings::Faults faults;
    faults.corruptDownloadByte = 1000;
    dsp->setFaults(faults);
    // The first connection supplied the reference stream. Round 0 must differ from it at 68 + 64 +
    // 1000 = 1132 alone, and round 1 nowhere, because the fault is used up.
    for (int round = 0; round < 2; ++round) {
        dsp->linkDown();
        dsp->linkUp();
        dsp->setNotificationsEnabled(true);
        clearOutput();
        write(greeting());
        settle();
        const Bytes again = stream();
        ASSERT_EQ(again.size(), clean.size());
        for (std::size_t i = 0; i < again.size(); ++i) {
            const bool corrupted = round == 0 && i == 68 + 64 + 1000;
            EXPECT_EQ(again[i], corrupted ? static_cast<std::uint8_t>(clean[i] ^ 0xFF) : clean[i]) << i;
        }
    }
}

// The payload is the output followed by its 36 bands, highest first: band 35 is 0x08 in the first
// mask byte, and bands 0 and 2 give 0x05 in the last.
TEST_F(Session, EqualizerMaskOnRequestAndTheHostsAckIsRecorded)
{
    VirtualDspState state;
    state.working.equalizers[3][0].valid = 1;
    state.working.equalizers[3][2].valid = 1;
    state.working.equalizers[3][35].valid = 1;
    make({}, state);
    connectAccepted();
    dsp->sendEqualizerMask(3);
    settle();
    const auto sent = frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 249);
    EXPECT_EQ(sent[0].payload, (Bytes{3, 0x08, 0x00, 0x00, 0x00, 0x05}));

    // AckMessage: EE FD 02 F9 01 FA.
    write(Bytes{0xEE, 0xFD, 0x02, 0xF9, 0x01, 0xFA});
    ASSERT_EQ(dsp->hostAcks().size(), 1u);
    EXPECT_EQ(dsp->hostAcks()[0], (VirtualDsp::HostAck{249, 1}));
}

// The answers are dropped with a console note, and the greeting must not fail for lack of a
// receiver.
TEST_F(Session, NothingIsSentWhileNotificationsAreOff)
{
    make();
    dsp->setNotificationsEnabled(false);
    write(greeting());
    settle();
    EXPECT_TRUE(notifications.empty());
    EXPECT_TRUE(console.contains("notifications not enabled"));
}

} // namespace
} // namespace korvell
