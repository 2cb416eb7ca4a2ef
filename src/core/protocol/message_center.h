#pragma once

#include "core/protocol/v1/message.h"
#include "core/util/bytes.h"

#include <memory>

namespace korvell {

class ReportSink;

// The one way to send a host message and the receiver of every byte the DSP
// sends. Received bytes collect in a process-wide buffer; complete frames are cut
// off its front and what each reports goes, decoded, to the registered ReportSink
// (without one, reports are dropped). UI thread only.
class MessageCenter {
public:
    MessageCenter() = delete;

    // Builds the frame once, logs it (unless it carries the password) and hands it
    // to the transport; false when no transport is registered.
    static bool sendMessage(const Message& message);

    // One notification of the DSP, in arrival order. Delivers every complete frame
    // in the buffer; a damaged or unknown frame is dropped and the frames behind it
    // are still delivered. Bytes that cannot start a frame drop the whole buffer.
    static void onReceive(const Bytes& bytes);

    // Registers (or, with null, removes) where decoded reports go.
    static void setReportSink(ReportSink* sink) { _sink = sink; }
    static ReportSink* reportSink() { return _sink; }

    // Cuts at most one frame (or one dropped frame) off the front of the buffer.
    static std::unique_ptr<Message> _parseMessage();

    // Empties the receive buffer (tests; a new link).
    static void clearBuffer();
    static std::size_t bufferedSize() { return _buffer.size() - _front; }

private:
    static void _consume(std::size_t count);

    // Unconsumed bytes start at _front; the consumed prefix is released when the
    // buffer runs empty or the prefix outgrows the rest, so a notification never
    // copies the bytes already waiting.
    static inline Bytes _buffer;
    static inline std::size_t _front = 0;
    static inline ReportSink* _sink = nullptr;
};

} // namespace korvell
