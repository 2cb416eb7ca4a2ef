// Feeds arbitrary device bytes to the receive path. The first input byte picks
// the mode: even, the rest is cut into notifications of 1..32 bytes whose sizes
// come from the input; odd, the rest becomes the payload of a well-formed
// version-2 frame (both checksums right), so the download decoder sees arbitrary
// bodies instead of stopping at the checksum.

#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

#include <cstddef>
#include <cstdint>

using namespace korvell;

namespace {

void feedNotifications(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        std::size_t length = data[i++] % 32 + 1;
        if (length > size - i)
            length = size - i;
        MessageCenter::onReceive(Bytes(data + i, data + i + length));
        i += length;
    }
}

void feedVersion2Frame(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size + 1 > 0xFFFF)
        return;
    const std::size_t body = size + 1;
    Bytes frame{0xFA, static_cast<std::uint8_t>(body >> 8), static_cast<std::uint8_t>(body & 0xFF)};
    frame.push_back(Message::checksum(frame));
    frame.insert(frame.end(), data, data + size);
    frame.push_back(Message::checksum(Message::ByteView(data, size)));
    MessageCenter::onReceive(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        setConsoleSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
    if (size == 0)
        return 0;

    DataCenter::restoreDefaults();
    MessageCenter::clearBuffer();
    if (data[0] & 1)
        feedVersion2Frame(data + 1, size - 1);
    else
        feedNotifications(data + 1, size - 1);

    // Whatever arrived, the store stays usable.
    if (DataCenter::activeIndex < 0 || DataCenter::activeIndex >= kModeCount)
        __builtin_trap();
    if (DataCenter::initProgress < 0.0 || DataCenter::initProgress > 1.0)
        __builtin_trap();
    return 0;
}
