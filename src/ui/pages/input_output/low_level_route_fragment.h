#pragma once

#include "ui/pages/input_output/input_route_fragment.h"

namespace korvell {

// Routing of the four low-level inputs AUX1L ... AUX2R onto the 16 outputs; every
// output takes a drop.
class LowLevelRouteFragment : public InputRouteFragment {
    Q_OBJECT

public:
    explicit LowLevelRouteFragment(QWidget* parent = nullptr);
};

} // namespace korvell
