#include "ui/pages/equalizer/plot_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvell {

const double PlotGeometry::xCount = std::log10(kMaxFrequency) - std::log10(kMinFrequency);

double PlotGeometry::x(double frequency) const
{
    return kLeft + (_width - kLeft - kRight) / xCount * (std::log10(frequency) - std::log10(kMinFrequency));
}

double PlotGeometry::y(double gain) const
{
    return kTop + (_height - kTop - kBottom) / (kTopGain - kBottomGain) * (kTopGain - gain);
}

double PlotGeometry::levelY(int k) const
{
    return kTop + (_height - kTop - kBottom) / 4.0 * k;
}

double PlotGeometry::gainAt(double y) const
{
    return kTopGain - (y - kTop) / (_height - kTop - kBottom) * (kTopGain - kBottomGain);
}

int PlotGeometry::frequencyAt(double x) const
{
    const double decades = (x - kLeft) / (_width - kLeft - kRight) * xCount;
    // std::round rounds halves away from zero; far off the plot the value is
    // held inside int so the page's clamp still sees "above 20 kHz".
    const double frequency = std::round(std::pow(10.0, std::log10(kMinFrequency) + decades));
    return static_cast<int>(std::min(frequency, static_cast<double>(std::numeric_limits<int>::max())));
}

} // namespace korvell
