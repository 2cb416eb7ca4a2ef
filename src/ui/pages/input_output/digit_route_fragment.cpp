/*
 * Sets the parameters of the shared input routing panel for two digital inputs with fixed names,
 * then builds it.
 */
#include "ui/pages/input_output/digit_route_fragment.h"

#include "core/models/mix.h"
#include "core/store/limits.h"

namespace korvell {

DigitRouteFragment::DigitRouteFragment(QWidget* parent)
    : InputRouteFragment({Mix::kDigital, kOutputCount, false, false}, {kDigitInputCount, {QStringLiteral("L"), QStringLiteral("R")}, false}, parent)
{
    build();
}

} // namespace korvell
