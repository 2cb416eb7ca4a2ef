/*
 * Element-wise quotient and product of complex sequences, both of which check the lengths first
 * because their loops index the second operand by the size of the first.
 */
#include "core/filters/complex_vector.h"

#include <stdexcept>
#include <string>

namespace korvell {

void ComplexVector::requireSameLength(const ComplexVector& a, const ComplexVector& b, const char* operation)
{
    if (a.size() != b.size())
        throw std::invalid_argument(std::string(operation) + ": length mismatch (" + std::to_string(a.size()) +
                                    " and " + std::to_string(b.size()) + ")");
}

ComplexVector ComplexVector::operator/(const ComplexVector& other) const
{
    requireSameLength(*this, other, "ComplexVector division");
    ComplexVector result(size());
    for (std::size_t i = 0; i < size(); ++i) {
        const Complex& u = other[i];
        // Squared magnitude of the divisor, a real number, so the complex division becomes two
        // real ones. A divisor element of 0 makes it 0, and a finite dividend then gives NaN
        // instead of an exception.
        const double norm = u.real() * u.real() + u.imag() * u.imag();
        const Complex numerator = _values[i] * std::conj(u);
        result[i] = Complex(numerator.real() / norm, numerator.imag() / norm);
    }
    return result;
}

ComplexVector ComplexVector::operator*(const ComplexVector& other) const
{
    requireSameLength(*this, other, "ComplexVector product");
    ComplexVector result(size());
    for (std::size_t i = 0; i < size(); ++i)
        result[i] = _values[i] * other[i];
    return result;
}

} // namespace korvell
