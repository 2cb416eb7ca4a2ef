/*
 * Sets up the connected device and turns the recorded raw writes back into timed frames, which the
 * editor tests compare with what they expect.
 */
#include "editor_fixture.h"

namespace korvell {

void EditorFixture::SetUp()
{
    HostFixture::SetUp();
    connectDevice();
    _start = clock.now();
}

std::vector<EditorFixture::SentFrame> EditorFixture::sent() const
{
    // The time of every written byte, so each frame gets the time of its first piece.
    Bytes stream;
    std::vector<std::chrono::milliseconds> byteTimes;
    for (const auto& write : platform.writes()) {
        stream.insert(stream.end(), write.bytes.begin(), write.bytes.end());
        byteTimes.insert(byteTimes.end(), write.bytes.size(), write.at);
    }
    std::vector<SentFrame> frames;
    std::size_t offset = 0;
    for (const Bytes& frame : splitFrames(stream)) {
        SentFrame decoded;
        // Right only while splitFrames() returns the frames back to back, since offset is the sum
        // of the sizes before this one.
        decoded.at = byteTimes[offset] - _start;
        // A shorter frame is still listed, with code 0 and an empty payload.
        if (frame.size() >= 4) {
            decoded.code = frame[1];
            decoded.payload.assign(frame.begin() + 3, frame.end() - 1);
        }
        frames.push_back(decoded);
        offset += frame.size();
    }
    return frames;
}

std::vector<int> EditorFixture::sentCodes() const
{
    std::vector<int> codes;
    for (const SentFrame& frame : sent())
        codes.push_back(frame.code);
    return codes;
}

} // namespace korvell
