/*
 * Walks the joined notifications from frame to frame, using the start byte to choose the layout
 * and the length field to find the next start. A wrong checksum fails the test but the frame is
 * still returned. A cut frame or an unknown start byte also ends the walk, because the next
 * boundary can't be known; the frames found before it are returned.
 */
#include "host_bytes.h"

#include <gtest/gtest.h>

namespace korvell::host_bytes {

std::vector<DeviceFrame> deviceFrames(const Bytes& stream)
{
    std::vector<DeviceFrame> frames;
    std::size_t at = 0;
    while (at < stream.size()) {
        DeviceFrame frame;
        if (stream[at] == 0xEF) {
            if (at + 3 > stream.size()) {
                ADD_FAILURE() << "cut version-1 header at " << at;
                break;
            }
            const std::size_t length = stream[at + 2];
            // The four extra bytes are start, code, length and checksum. Checking them first keeps
            // the reads below inside the stream.
            if (at + length + 4 > stream.size()) {
                ADD_FAILURE() << "cut version-1 frame at " << at;
                break;
            }
            EXPECT_EQ(sum(stream, at + 3, at + 3 + length), stream[at + 3 + length]) << "checksum at " << at;
            frame.code = stream[at + 1];
            frame.payload.assign(stream.begin() + at + 3, stream.begin() + at + 3 + length);
            at += length + 4;
        } else if (stream[at] == 0xFA) {
            if (at + 4 > stream.size()) {
                ADD_FAILURE() << "cut version-2 header at " << at;
                break;
            }
            EXPECT_EQ(sum(stream, at, at + 3), stream[at + 3]) << "header checksum at " << at;
            const std::size_t body = get16(stream, at + 1);
            if (at + body + 4 > stream.size()) {
                ADD_FAILURE() << "cut version-2 frame at " << at;
                break;
            }
            // The length counts the payload checksum: in FA 00 02 FC 01 01 it is 2, so the payload
            // is the byte at 4 and its checksum is at 5.
            EXPECT_EQ(sum(stream, at + 4, at + 3 + body), stream[at + 3 + body]) << "payload checksum at " << at;
            frame.version = 2;
            frame.code = stream[at + 4];
            frame.payload.assign(stream.begin() + at + 4, stream.begin() + at + 3 + body);
            at += body + 4;
        } else {
            ADD_FAILURE() << "stray byte " << int(stream[at]) << " at " << at;
            break;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace korvell::host_bytes
