#pragma once

#include "ui/pages/input_output/input_route_fragment.h"

namespace korvell {

// Routing of the two digital inputs L and R onto the 16 outputs; every output takes a drop.
class DigitRouteFragment : public InputRouteFragment {
    Q_OBJECT

public:
    explicit DigitRouteFragment(QWidget* parent = nullptr);
};

} // namespace korvell
