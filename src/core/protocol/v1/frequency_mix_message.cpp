#include "core/protocol/v1/frequency_mix_message.h"

#include "core/store/data_center.h"

namespace korvell {

Bytes FrequencyMixMessage::payload() const
{
    Bytes bytes;
    for (const int value : DataCenter::activeMode.frequencyMix)
        bytes.push_back(wireByte(value));
    return bytes;
}

} // namespace korvell
