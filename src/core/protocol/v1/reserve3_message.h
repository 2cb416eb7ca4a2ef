/*
 * Fixes the button number at 2, which gives the command code 252.
 */
#pragma once

#include "core/protocol/v1/reserve_button_message.h"

namespace korvell {

class Reserve3Message : public ReserveButtonMessage {
public:
    explicit Reserve3Message(bool checked) : ReserveButtonMessage(2, checked) {}
};

} // namespace korvell
