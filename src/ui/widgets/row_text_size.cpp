/*
 * Measures a row's texts at falling pixel sizes to find one they can share, and collects the
 * output names in index order.
 */
#include "ui/widgets/row_text_size.h"

#include "core/models/device.h"
#include "core/store/limits.h"

#include <QFontMetricsF>

namespace korvell {

int RowTextSize::fitting(const QFont& font, const QStringList& texts, qreal room, int preferredPixelSize,
                         int smallestPixelSize)
{
    QFont probe = font;
    // With 14 preferred and 11 smallest, it measures 14, 13 and 12, then returns 11 unmeasured.
    // The widest text decides for the whole row.
    for (int size = preferredPixelSize; size > smallestPixelSize; --size) {
        probe.setPixelSize(size);
        const QFontMetricsF metrics(probe);
        bool fits = true;
        for (const QString& text : texts)
            fits = fits && metrics.horizontalAdvance(text) <= room;
        if (fits)
            return size;
    }
    return smallestPixelSize;
}

QStringList RowTextSize::outputNames()
{
    QStringList names;
    const Device& device = Device::instance();
    for (int output = 0; output < kOutputCount; ++output)
        names << QString::fromStdString(device.outputName(output));
    return names;
}

} // namespace korvell
