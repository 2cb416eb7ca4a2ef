/*
 * Fixes the button number at 0, which gives the command code 250.
 */
#pragma once

#include "core/protocol/v1/reserve_button_message.h"

namespace korvell {

class Reserve1Message : public ReserveButtonMessage {
public:
    explicit Reserve1Message(bool checked) : ReserveButtonMessage(0, checked) {}
};

} // namespace korvell
