#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace korvell::testing {

// The largest difference of any colour channel (alpha included) between two
// images, compared as 8-bit ARGB; 256 when their sizes differ.
inline int largestChannelDifference(const QImage& first, const QImage& second)
{
    if (first.size() != second.size())
        return 256;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

} // namespace korvell::testing
