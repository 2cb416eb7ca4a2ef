#pragma once

#include "core/protocol/v2/message_v2.h"
#include "core/store/device_parameter_set.h"
#include "core/store/limits.h"

namespace korvell {

// One of the eight slices that write a parameter set into the DSP: slices 0..5
// carry the stored sets of modes 1..6 (ModeRecord, in the set's protocol
// version), slices 6 and 7 the device record. Payload: code 2, slice, record.
// The payload is composed when the message is made, so the length, the logged
// frame and the sent frame carry the same bytes.
class ImportMessage : public MessageV2 {
public:
    static constexpr std::uint8_t kCode = 2;
    static constexpr std::size_t kSliceOffset = 1;
    static constexpr std::size_t kRecordOffset = 2;
    static constexpr int kSliceCount = 8;
    static constexpr int kModeSliceCount = kModeCount;

    const int slice; // 0..7

    // Throws std::out_of_range for a slice outside 0..7.
    ImportMessage(int slice, const DeviceParameterSet& set);

    Bytes payload() const override { return _payload; }
    std::string_view name() const override { return "ImportMessage"; }

private:
    static Bytes modeSlice(int slice, const DeviceParameterSet& set);
    static Bytes deviceSlice(int slice, const DeviceParameterSet& set);

    Bytes _payload;
};

} // namespace korvell
