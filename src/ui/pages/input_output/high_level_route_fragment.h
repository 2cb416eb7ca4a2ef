#pragma once

#include "ui/pages/input_output/input_route_fragment.h"

namespace korvell {

// Routing of the high-level inputs (renamable) onto the 16 outputs; the zone of an
// output the device does not offer refuses drops.
class HighLevelRouteFragment : public InputRouteFragment {
    Q_OBJECT

public:
    explicit HighLevelRouteFragment(QWidget* parent = nullptr);
};

} // namespace korvell
