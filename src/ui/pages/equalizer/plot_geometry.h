#pragma once

#include <QSizeF>

namespace korvell {

// Maps frequency and gain onto the response plot and back. The frequency axis is
// logarithmic from 20 Hz at x = 25 to 20 kHz at x = w - 20; the gain axis is
// linear from +10 dB at y = 30 to -30 dB at y = h - 25.
class PlotGeometry {
public:
    static constexpr double kMinFrequency = 20.0;
    static constexpr double kMaxFrequency = 20000.0;
    static constexpr double kTopGain = 10.0;
    static constexpr double kBottomGain = -30.0;
    static constexpr double kLeft = 25.0;
    static constexpr double kRight = 20.0;
    static constexpr double kTop = 30.0;
    static constexpr double kBottom = 25.0;
    // Decades on the frequency axis: log10(20000) - log10(20).
    static const double xCount;

    explicit PlotGeometry(QSizeF size) : _width(size.width()), _height(size.height()) {}

    double width() const { return _width; }
    double height() const { return _height; }

    double x(double frequency) const;
    double y(double gain) const;
    // y of gain level k = 0..4 (+10, 0, -10, -20, -30 dB).
    double levelY(int k) const;

    // The inverse used by a drag; neither clamps, so points off the plot give
    // gains and frequencies beyond the axes.
    double gainAt(double y) const;
    // Rounded to the nearest hertz, halves away from zero.
    int frequencyAt(double x) const;

private:
    double _width;
    double _height;
};

} // namespace korvell
