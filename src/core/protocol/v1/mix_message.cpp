#include "core/protocol/v1/mix_message.h"

#include "core/protocol/route_byte.h"
#include "core/store/data_center.h"

#include <stdexcept>
#include <string>

namespace korvell {

namespace {

template <typename Routes, typename Inputs>
std::uint8_t cell(const Routes& routes, const Inputs& inputs, int input, int output)
{
    return RouteByte::encode(routes.at(input).at(output), inputs.at(input).phase);
}

std::uint8_t routeByte(int kind, int input, int output)
{
    const ModeModel& mode = DataCenter::activeMode;
    switch (kind) {
    case 0:
        return cell(mode.highRoute, mode.highInputs, input, output);
    case 1:
        return cell(mode.lowRoute, mode.lowInputs, input, output);
    case 2:
        return cell(mode.digitRoute, mode.digitInputs, input, output);
    case MixMessage::kMixKind:
        return cell(mode.mixRoute, mode.mixInputs, input, output);
    default:
        throw std::out_of_range("route kind out of range: " + std::to_string(kind));
    }
}

} // namespace

Bytes MixMessage::payload() const
{
    const bool mixSlot = kind == kMixKind;
    return {static_cast<std::uint8_t>(mixSlot ? kDigitKind : kind),
            static_cast<std::uint8_t>(mixSlot ? inputIndex + kMixSlotOffset : inputIndex),
            static_cast<std::uint8_t>(outputIndex), routeByte(kind, inputIndex, outputIndex)};
}

} // namespace korvell
