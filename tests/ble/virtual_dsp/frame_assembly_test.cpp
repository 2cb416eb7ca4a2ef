/*
 * Checks how host bytes are cut back into frames, and how device frames are built. The assembler
 * is fed pieces of a stream and returns the frames each piece completes, holding an unfinished one
 * until more bytes arrive. The cases mix good frames with damaged ones and expect the damage to be
 * dropped, logged and followed by normal reception. Expected frames come from the hand-built
 * host_bytes helpers, so the assembler is not tested against its own encoder.
 */
#include "ble/virtual_dsp/dsp_frame.h"
#include "ble/virtual_dsp/host_frame_assembler.h"
#include "core/util/console_capture.h"
#include "host_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvell {
namespace {

using namespace virtual_dsp;

using host_bytes::v1;
using host_bytes::v2;

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value)
{
    // Works on a copy, so the shared frame constants stay intact. An index past the end throws
    // instead of writing outside the frame.
    bytes.at(at) = value;
    return bytes;
}

std::vector<int> codesOf(const std::vector<HostFrame>& frames)
{
    std::vector<int> codes;
    // The offset of 1000 keeps the two versions apart in one list: a version-2 frame with code 2
    // reads 1002, while version-1 codes fit in a byte.
    for (const auto& frame : frames)
        codes.push_back(frame.version == 2 ? 1000 + frame.code : frame.code);
    return codes;
}

// MuteMessage for output 2, muted: the worked example EE 03 02 02 01 03.
const Bytes kMute = v1(3, {2, 1});
// SourceMessage selecting source 2: EE 05 01 02 02.
const Bytes kSource = v1(5, {2});
// A version-2 import payload 02 06: FA 00 03 FD 02 06 08.
const Bytes kSliceLike = v2({2, 6});

struct StreamCase {
    const char* name;
    Bytes stream;
    std::vector<int> codes; // version-2 codes as 1000 + code
    const char* logged;     // a console line that must appear, or ""
};

class AssemblerStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(AssemblerStream, DeliversTheGoodFramesInOrderWhenWrittenInTwentyBytePieces)
{
    const StreamCase& c = GetParam();
    ConsoleCapture console;
    HostFrameAssembler assembler;
    std::vector<HostFrame> frames;
    for (const Bytes& piece : host_bytes::pieces(c.stream)) {
        auto done = assembler.feed(piece);
        frames.insert(frames.end(), done.begin(), done.end());
    }
    EXPECT_EQ(codesOf(frames), c.codes);
    // Bytes left over here would mean that the assembler still takes part of the damage for the
    // start of a frame.
    EXPECT_EQ(assembler.pendingBytes(), 0u);
    if (std::string(c.logged).size() > 0)
        EXPECT_TRUE(console.contains(c.logged)) << c.logged;
}

// An 81-byte EqualizerGainMessage spans five pieces.
const Bytes kEqGain = v1(64 + 3, Bytes(77, 0));

// Each damaged frame is followed by a good one that must survive. The mute frame with length 5
// would swallow the start of the source frame if that length were believed, so it has to fail on
// the header alone. In the oversized case the header checksum is right (FA + 20 = 0x11A, so 1A)
// and only the length of 0x2000 is impossible. Accepting it would leave the assembler waiting for
// thousands of bytes.
INSTANTIATE_TEST_SUITE_P(
    Frames, AssemblerStream,
    ::testing::Values(
        StreamCase{"WholeChannelGainOverFivePieces", kEqGain, {67}, ""},
        StreamCase{"SeveralFramesBackToBack", join({kMute, kSource, kSliceLike, kMute}), {3, 5, 1002, 3}, ""},
        StreamCase{"BadChecksumDroppedNextKept", join({withByte(kMute, 5, 0x04), kSource}), {5}, "checksum error"},
        StreamCase{"StrayBytesBeforeAFrame", join({Bytes{0x00, 0x12, 0x34}, kMute}), {3}, "stray bytes"},
        StreamCase{"DeviceStartByteIsNoise", join({Bytes{0xEF, 0xF6, 0x03, 0, 0, 0, 0}, kSource}), {5}, "stray"},
        StreamCase{"LengthThatDoesNotFitTheCode", join({withByte(kMute, 2, 0x05), kSource}), {5}, "does not fit"},
        StreamCase{"UnknownCodeWithValidChecksum", join({v1(80, {1, 2}), kMute}), {3}, "unknown command 80"},
        StreamCase{"VersionTwoHeaderChecksumWrong", join({withByte(kSliceLike, 3, 0x00), kMute}), {3},
                   "bad version-2 header"},
        StreamCase{"VersionTwoPayloadChecksumWrong", join({withByte(kSliceLike, 6, 0x09), kSource}), {5},
                   "payload checksum"},
        StreamCase{"VersionTwoBodyTooLarge", join({Bytes{0xFA, 0x20, 0x00, 0x1A}, kMute}), {3},
                   "bad version-2 header"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(HostFrameAssembler, WaitsForTheRestOfASplitFrameAndKeepsThePayload)
{
    HostFrameAssembler assembler;
    // The first cut falls before the length byte and the second inside the payload, so both a
    // partial header and a partial body must be kept.
    EXPECT_TRUE(assembler.feed({0xEE, 0x23}).empty());
    EXPECT_TRUE(assembler.feed({0x02, 0x01}).empty());
    // DelayMessage for output 3 with 300: EE 23 02 01 2C 2D.
    const auto frames = assembler.feed({0x2C, 0x2D});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].code, 0x23);
    EXPECT_EQ(frames[0].payload, (Bytes{0x01, 0x2C}));
}

TEST(HostFrameAssembler, VersionTwoPayloadKeepsItsCodeByte)
{
    HostFrameAssembler assembler;
    const auto frames = assembler.feed(Bytes{0xFA, 0x00, 0x03, 0xFD, 0x02, 0x06, 0x08});
    ASSERT_EQ(frames.size(), 1u);
    // In version 2 the code is the first payload byte and appears in both places. A version-1
    // payload starts after the code and length.
    EXPECT_EQ(frames[0].version, 2);
    EXPECT_EQ(frames[0].code, 2);
    EXPECT_EQ(frames[0].payload, (Bytes{0x02, 0x06}));
}

TEST(HostFrameAssembler, ClearForgetsAHalfWrittenFrame)
{
    HostFrameAssembler assembler;
    // This frame still lacks its payload byte and checksum. Without clear() the first two bytes of
    // the mute frame would be taken for them.
    assembler.feed({0xEE, 0x05, 0x01});
    assembler.clear();
    const auto frames = assembler.feed(kMute);
    EXPECT_EQ(codesOf(frames), std::vector<int>{3});
}

TEST(HostFrameAssembler, RandomNoiseNeverCrashesAndReceptionRecovers)
{
    ConsoleCapture console;
    HostFrameAssembler assembler;
    // The fixed seed and wrapping 32-bit arithmetic produce the same noise on each run, so a
    // failure can be repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        Bytes noise(37);
        for (auto& byte : noise) {
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<std::uint8_t>(seed >> 16);
        }
        assembler.feed(noise);
        assembler.feed(kSource);
    }
    // A false start in the noise can hold at most one maximal frame; after that
    // every good frame arrives again.
    int delivered = 0;
    // 1000 copies are 5000 bytes, and the check below lets a false start swallow up to 900 of
    // them.
    for (int copy = 0; copy < 1000; ++copy) {
        for (const auto& frame : assembler.feed(kSource))
            delivered += frame.code == 5 && frame.payload == Bytes{2} ? 1 : 0;
    }
    // The noise may hide a start byte with a plausible length, so the exact number of lost copies
    // is left open.
    EXPECT_GE(delivered, 100);
    EXPECT_EQ(assembler.pendingBytes(), 0u);
}

TEST(DspFrame, BuildsTheDeviceFramesOfTheWorkedExamples)
{
    // ReplyMessage "correct": EF F6 03 00 00 00 00.
    EXPECT_EQ(DspFrame::v1(246, {0, 0, 0}), (Bytes{0xEF, 0xF6, 0x03, 0x00, 0x00, 0x00, 0x00}));
    // Version-2 frame with the payload 01: FA 00 02 FC 01 01.
    EXPECT_EQ(DspFrame::v2({0x01}), (Bytes{0xFA, 0x00, 0x02, 0xFC, 0x01, 0x01}));
    // A payload whose bytes sum to 0x1FF has the checksum FF.
    EXPECT_EQ(DspFrame::checksum(Bytes{0xFF, 0xFF, 0x01}), 0xFF);
}

} // namespace
} // namespace korvell
