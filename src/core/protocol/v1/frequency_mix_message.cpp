/*
 * Turns the three stored values into one byte each; 300 becomes 255.
 */
#include "core/protocol/v1/frequency_mix_message.h"

namespace korvell {

Bytes FrequencyMixMessage::payload() const
{
    Bytes bytes;
    for (const int value : values)
        bytes.push_back(wireByte(value));
    return bytes;
}

} // namespace korvell
