#pragma once

#include "core/protocol/byte_reader.h"
#include "core/protocol/byte_writer.h"
#include "core/protocol/name_field.h"
#include "core/store/device_parameter_set.h"
#include "core/store/limits.h"

#include <cstddef>

namespace korvell {

// The device-wide settings that follow the six mode records in the download and
// fill the last two import slices: source, Bluetooth slave mode, saved-mode mask
// and the custom channel names.
class DeviceRecord {
public:
    static constexpr std::size_t kSource = 0;      // byte
    static constexpr std::size_t kSlave = 1;       // byte, non-zero = on
    static constexpr std::size_t kSavedModes = 2;  // byte, bit n = mode n + 1 stored
    static constexpr std::size_t kInputNames = 3;  // 16 x 10-byte UTF-8 fields
    static constexpr std::size_t kOutputNames = kInputNames + kOutputCount * NameField::kChannelNameSize;
    static constexpr std::size_t kSize = kOutputNames + kOutputCount * NameField::kChannelNameSize;
    static_assert(kOutputNames == 163 && kSize == 323);

    static void encode(ByteWriter& writer, const DeviceParameterSet& set);
    // Reads the record into set, field by field; false (with the reader's
    // error) at the first missing field or at a name that is not UTF-8.
    static bool decode(ByteReader& reader, DeviceParameterSet& set);
};

} // namespace korvell
