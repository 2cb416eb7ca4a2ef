#pragma once

#include <QFont>
#include <QStringList>

namespace korvell {

// One text size for a whole row of names of a kind (the output chips, the
// output cards): the largest size up to the preferred one at which every name
// of the row fits its room, never below the smallest. A name that still does
// not fit is elided by its owner, which then shows it whole in its tooltip.
class RowTextSize {
public:
    RowTextSize() = delete;

    static int fitting(const QFont& font, const QStringList& texts, qreal room, int preferredPixelSize,
                       int smallestPixelSize);
    // The names of all outputs as the screens show them.
    static QStringList outputNames();
};

} // namespace korvell
