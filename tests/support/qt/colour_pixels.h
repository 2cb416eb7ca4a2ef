#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace korvell::testing {

// How many pixels of image lie near wanted: their red, green and blue differ
// from it by less than tolerance together (alpha is not looked at).
inline int pixelsNear(const QImage& image, const QColor& wanted, int tolerance = 60)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                    std::abs(c.blue() - wanted.blue()) < tolerance)
                ++count;
        }
    return count;
}

} // namespace korvell::testing
