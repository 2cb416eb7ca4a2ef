#pragma once

#include "core/filters/complex_vector.h"

namespace korvell {

// A filter in zero-pole-gain form.
struct Zpk {
    ComplexVector zeros;
    ComplexVector poles;
    double gain = 1.0;
};

} // namespace korvell
