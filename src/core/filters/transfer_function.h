#pragma once

#include "core/filters/complex_vector.h"

namespace korvell {

// A filter as numerator and denominator coefficients: b[k] and a[k] multiply
// z^-k, so H(z) = (b[0] + b[1]·z^-1 + …) / (a[0] + a[1]·z^-1 + …).
struct TransferFunction {
    ComplexVector b;
    ComplexVector a;
};

} // namespace korvell
