/*
 * Pins the byte layout of the download that tells the host the whole device state. One
 * parameterized test fills settings and state with distinctive values, encodes them for protocol
 * versions 1 and 2 and compares bytes at fixed offsets. The body is a 62-byte header, six mode
 * records and a tail. The remaining tests check the frame around the body and the encoding of a
 * missing activation date.
 */
#include "ble/virtual_dsp/download_encoder.h"
#include "host_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace korvell {
namespace {

using namespace virtual_dsp;

using host_bytes::get16;

// The sizes of a row depend on each other: 62 + 6 * 2916 + 324 = 17882 for version 1 and 62 + 6 *
// 3018 + 325 = 18495 for version 2. A new field in the record moves the body size by six times its
// length.
struct Layout {
    int protocolVersion;
    std::size_t bodySize;
    std::size_t recordSize;
};

class DownloadLayout : public ::testing::TestWithParam<Layout> {
protected:
    static VirtualDspSettings settings(int version)
    {
        VirtualDspSettings s;
        s.protocolVersion = version;
        s.routingEnabled = true;
        s.forceLinked = true;
        s.activatedAt = LocalDateTime{2023, 8, 6, 12, 34, 56};
        s.bandLayout = 31;
        s.masks[1] = 0x00FF;
        s.tests[0] = 7;
        s.pairBandLimits[0] = 24;
        return s;
    }

    static VirtualDspState state()
    {
        VirtualDspState st;
        st.mutes[4] = 1;
        // Mode 4 is the running one, so its record must show the working master volume of -12 and
        // not the stored 3.
        st.activeIndex = 4;
        st.working.masterVolume = -12;
        st.modes[4].masterVolume = 3; // stored, but the running mode goes out as it plays
        st.modes[0].reserved = {1, 2, 3, 4};
        st.modes[0].equalizers[0][0].valid = 1;
        st.modes[0].equalizers[0][35].valid = 1;
        st.modes[1].delays[3] = 300;
        st.modes[1].highRoute[2][3] = 50;
        st.modes[1].highInputs[2].phase = 1;
        st.modes[1].lowInputs[1].disabled = 1;
        st.modes[1].mixSources[2] = 255;
        st.modes[1].mixRoute[1][4] = 50;
        st.modes[1].mixInputs[1].phase = 1;
        st.modes[2].volumes[0] = -1000;
        st.modes[2].volumes[1] = -1013; // -40.52 dB: nearest step -41
        st.modes[2].noises[1].isOn = 1;
        st.modes[2].noises[2].standby = true;
        st.modes[3].crossOvers[1] = CrossOverModel{80, -24, 20000, 0};
        auto& band = st.modes[5].equalizers[2][5];
        band = EqualizerModel{1, 1200, 1234, 45};
        st.source = 3;
        st.bluetoothSlave = true;
        // Bits 0, 2 and 5 mark modes 0, 2 and 5 as saved.
        st.savedModes = 0b100101;
        st.inputNames[0] = "Front";
        st.outputNames[15] = "超低音";
        st.reserveFlags = {false, true, true};
        return st;
    }
};

TEST_P(DownloadLayout, BodyHasTheSizeAndTheBytesOfItsTable)
{
    const Layout layout = GetParam();
    const Bytes body = DownloadEncoder::body(settings(layout.protocolVersion), state());
    ASSERT_EQ(body.size(), layout.bodySize);
    ASSERT_EQ(DownloadEncoder::bodySize(layout.protocolVersion), layout.bodySize);

    // Header.
    EXPECT_EQ(body[0], 0);
    EXPECT_EQ(body[1], layout.protocolVersion);
    EXPECT_EQ(get16(body, 2), 0x0005);
    EXPECT_EQ(Bytes(body.begin() + 6, body.begin() + 13), (Bytes{0x07, 0xE7, 8, 6, 12, 34, 56}));
    // Mutes take one byte per channel from offset 21, so this is channel 4.
    EXPECT_EQ(body[21 + 4], 1);
    EXPECT_EQ(body[21 + 5], 0);
    // Bytes 37 to 52 hold byte-sized test values in version 1 and 16-bit masks in version 2. The
    // area has the same length in both, so the offsets from 53 on are shared.
    if (layout.protocolVersion == 1) {
        EXPECT_EQ(body[37], 7);
    } else {
        EXPECT_EQ(get16(body, 37), 0xFFFF);
        EXPECT_EQ(get16(body, 39), 0x00FF);
    }
    EXPECT_EQ(body[53], 31);
    EXPECT_EQ(body[54], 24);
    EXPECT_EQ(body[55], 36);

    const auto record = [&](int mode) { return 62 + static_cast<std::size_t>(mode) * layout.recordSize; };
    for (int mode = 0; mode < 6; ++mode)
        EXPECT_EQ(body[record(mode)], mode);

    // The five mask bytes run from the highest bands to the lowest. Band 35 is bit 3 of the first
    // byte (35 = 4 * 8 + 3), and band 0 is bit 0 of the last.
    EXPECT_EQ(Bytes(body.begin() + record(0) + 65, body.begin() + record(0) + 70), (Bytes{0x08, 0, 0, 0, 0x01}));
    EXPECT_EQ(Bytes(body.begin() + record(0) + 2545, body.begin() + record(0) + 2549), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(get16(body, record(1) + 17 + 2 * 3), 300);
    // A route byte carries the level in its low seven bits and the input's phase in the top bit:
    // 50 | 0x80 = 0xB2.
    EXPECT_EQ(body[record(1) + 2554 + 16 * 2 + 3], 0xB2);
    EXPECT_EQ(body[record(1) + 2554 + 16 * 2 + 2], 0xE4); // default 100 % with the input's phase
    EXPECT_EQ(body[record(1) + 2810 + 16 * 1 + 7], 0xFF); // unavailable low-level input
    EXPECT_EQ(body[record(1) + 2874 + 16 * 1 + 15], 0x64);
    // Volumes are stored in hundredths of a dB and sent in quarter-dB steps: -1000 / 25 = -40,
    // which is 0xD8.
    EXPECT_EQ(body[record(2) + 1], 0xD8);
    EXPECT_EQ(body[record(2) + 2], static_cast<std::uint8_t>(-41));
    // Bits 0 to 2 are the on flags and bits 3 to 5 the standby flags. Noise 1 on and noise 2 in
    // standby give 0x02 + 0x20.
    EXPECT_EQ(body[record(2) + 2906], 0x22);
    EXPECT_EQ(Bytes(body.begin() + record(2) + 2907, body.begin() + record(2) + 2909), (Bytes{0xBF, 10}));
    EXPECT_EQ(Bytes(body.begin() + record(2) + 2913, body.begin() + record(2) + 2916), (Bytes{0, 50, 50}));
    // Each crossover takes six bytes: 80 as 0x0050, -24 as 0xE8, 20000 as 0x4E20 and a final 0.
    EXPECT_EQ(Bytes(body.begin() + record(3) + 145 + 6, body.begin() + record(3) + 145 + 12),
              (Bytes{0x00, 0x50, 0xE8, 0x4E, 0x20, 0x00}));
    EXPECT_EQ(body[record(4) + 2549], static_cast<std::uint8_t>(-12));
    EXPECT_EQ(Bytes(body.begin() + record(5) + 65 + 10, body.begin() + record(5) + 70 + 10),
              (Bytes{0, 0, 0, 0, 0x20}));
    // The gain is in quarter-dB steps too: 1200 / 25 = 48 = 0x30. Bands are laid out output by
    // output, 36 to each.
    EXPECT_EQ(body[record(5) + 241 + 2 * 36 + 5], 0x30);
    EXPECT_EQ(body[record(5) + 817 + 2 * 36 + 5], 45);
    EXPECT_EQ(get16(body, record(5) + 1393 + 2 * (2 * 36 + 5)), 1234);
    EXPECT_EQ(body[record(5) + 817 + 15], 90); // default Q of band 15
    // Version 2 appends six mix sources and their 6 * 16 route bytes to the record, which are the
    // 102 bytes between the two record sizes.
    if (layout.protocolVersion != 1) {
        EXPECT_EQ(Bytes(body.begin() + record(1) + 2916, body.begin() + record(1) + 2922),
                  (Bytes{0, 1, 255, 3, 4, 5}));
        EXPECT_EQ(body[record(1) + 2922 + 16 + 4], 0xB2);
    }

    // Tail.
    const std::size_t tail = record(6);
    EXPECT_EQ(Bytes(body.begin() + tail, body.begin() + tail + 3), (Bytes{3, 1, 0b100101}));
    EXPECT_EQ(std::string(body.begin() + tail + 3, body.begin() + tail + 8), "Front");
    EXPECT_EQ(body[tail + 8], 0);
    // Names take ten bytes each, inputs from tail + 3 and outputs from tail + 163. This one is
    // nine bytes of UTF-8, which leaves one for the zero.
    EXPECT_EQ(std::string(body.begin() + tail + 163 + 150, body.begin() + tail + 163 + 159), "超低音");
    EXPECT_EQ(body[tail + 163 + 159], 0);
    if (layout.protocolVersion != 1)
        EXPECT_EQ(body[tail + 323], 0b110);
    // The active mode index closes the body in both versions. The flags byte before it exists only
    // in version 2.
    EXPECT_EQ(body.back(), 4);
}

INSTANTIATE_TEST_SUITE_P(Versions, DownloadLayout,
                         ::testing::Values(Layout{1, 17882, 2916}, Layout{2, 18495, 3018}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.protocolVersion); });

TEST(DownloadEncoder, FrameWrapsTheBodyInAVersionTwoFrame)
{
    const Bytes frame = DownloadEncoder::frame(VirtualDspSettings{}, VirtualDspState{});
    // The frame adds five bytes to the 18495 of the body: start byte, two length bytes, header
    // checksum and payload checksum.
    ASSERT_EQ(frame.size(), 18500u);
    // B = 18496 = 0x4840; header checksum FA + 48 + 40 = 0x182.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0xFA, 0x48, 0x40, 0x82}));
    EXPECT_EQ(frame.back(), host_bytes::sum(frame, 4, frame.size() - 1));
}

TEST(DownloadEncoder, NoActivationDateIsYearZero)
{
    VirtualDspSettings settings;
    settings.activatedAt.reset();
    const Bytes body = DownloadEncoder::body(settings, VirtualDspState{});
    EXPECT_EQ(get16(body, 6), 0);
}

} // namespace
} // namespace korvell
