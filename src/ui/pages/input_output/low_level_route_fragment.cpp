/*
 * Sets up the shared input routing panel for the low-level inputs with fixed names; their drags
 * set the drag flag even while routing is disabled.
 */
#include "ui/pages/input_output/low_level_route_fragment.h"

#include "core/models/mix.h"
#include "core/store/limits.h"

namespace korvell {

LowLevelRouteFragment::LowLevelRouteFragment(QWidget* parent)
    : InputRouteFragment({Mix::kLowLevel, kOutputCount, false, false}, {kLowInputCount,
                             {QStringLiteral("AUX1L"), QStringLiteral("AUX1R"), QStringLiteral("AUX2L"),
                              QStringLiteral("AUX2R")},
                             false}, parent)
{
    build();
}

} // namespace korvell
