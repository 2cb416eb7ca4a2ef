#pragma once

#include <complex>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace korvell {

using Complex = std::complex<double>;

// An ordered, indexable sequence of double-precision complex numbers: the
// coefficient lists, roots and frequency responses of the filter mathematics.
// Element-wise operations on two vectors require equal lengths; a mismatch is a
// programming error and throws std::invalid_argument.
class ComplexVector {
  public:
    ComplexVector() = default;
    // length elements of 0 + 0j.
    explicit ComplexVector(std::size_t length) : _values(length) {}
    // length elements of value.
    ComplexVector(std::size_t length, Complex value) : _values(length, value) {}
    ComplexVector(std::initializer_list<Complex> values) : _values(values) {}
    explicit ComplexVector(std::vector<Complex> values) : _values(std::move(values)) {}

    std::size_t size() const { return _values.size(); }
    bool empty() const { return _values.empty(); }

    Complex& operator[](std::size_t index) { return _values[index]; }
    const Complex& operator[](std::size_t index) const { return _values[index]; }

    void append(Complex value) { _values.push_back(value); }
    void reserve(std::size_t capacity) { _values.reserve(capacity); }

    Complex* data() { return _values.data(); }
    const Complex* data() const { return _values.data(); }
    auto begin() { return _values.begin(); }
    auto end() { return _values.end(); }
    auto begin() const { return _values.begin(); }
    auto end() const { return _values.end(); }

    const std::vector<Complex>& values() const { return _values; }

    // Element-wise quotient, v[i]·conj(u[i]) / Re(u[i]·conj(u[i])).
    ComplexVector operator/(const ComplexVector& other) const;
    // Element-wise product.
    ComplexVector operator*(const ComplexVector& other) const;

    bool operator==(const ComplexVector&) const = default;

    // Throws std::invalid_argument unless both vectors have the same length.
    static void requireSameLength(const ComplexVector& a, const ComplexVector& b, const char* operation);

  private:
    std::vector<Complex> _values;
};

} // namespace korvell
