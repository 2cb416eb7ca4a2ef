#include "core/protocol/v1/reserve_buttons_message.h"

#include "core/protocol/byte_reader.h"
#include "core/protocol/name_field.h"
#include "core/store/data_center.h"
#include "core/util/console.h"

namespace korvell {

void ReserveButtonsMessage::receive()
{
    const Bytes body = payload();
    ByteReader reader(body);
    for (int button = 0; button < kReserveButtonCount; ++button) {
        const auto field = reader.take(kNameSize, "reserve button " + std::to_string(button + 1));
        if (!field) {
            consoleLine("ReserveButtonsMessage: " + reader.error());
            return;
        }
        auto name = NameField::read(*field);
        if (!name) {
            consoleLine("ReserveButtonsMessage: reserve button " + std::to_string(button + 1) + " name is not UTF-8");
            return;
        }
        DataCenter::reserveButtons[button] = std::move(*name);
    }
    const auto& names = DataCenter::reserveButtons;
    consoleLine("预留按钮名称: " + names[0] + ", " + names[1] + ", " + names[2]);
}

} // namespace korvell
