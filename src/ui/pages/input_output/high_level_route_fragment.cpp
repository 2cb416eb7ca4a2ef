/*
 * Sets up the shared input routing panel for the high-level inputs; the empty name list makes them
 * renamable.
 */
#include "ui/pages/input_output/high_level_route_fragment.h"

#include "core/models/mix.h"
#include "core/store/limits.h"

namespace korvell {

HighLevelRouteFragment::HighLevelRouteFragment(QWidget* parent)
    : InputRouteFragment({Mix::kHighLevel, kOutputCount, true, true}, {kHighInputCount, {}, true}, parent)
{
    build();
}

} // namespace korvell
