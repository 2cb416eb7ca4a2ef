/*
 * Fixes the button number at 1, which gives the command code 251.
 */
#pragma once

#include "core/protocol/v1/reserve_button_message.h"

namespace korvell {

class Reserve2Message : public ReserveButtonMessage {
public:
    explicit Reserve2Message(bool checked) : ReserveButtonMessage(1, checked) {}
};

} // namespace korvell
