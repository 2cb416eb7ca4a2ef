#pragma once

#include <QSizeF>

class QPainter;

namespace korvell {

// The tick scale under RichSlider: divisions + 1 white hairline ticks spread
// between 12 pixels from either edge, every tenth one longer, and the labels
// "0" ... "100" above every tenth tick.
class ScalePainter {
public:
    // Inset of the first and last tick from the edges; the slider's thumb travels
    // the same span, so a tick sits under every value it can take.
    static constexpr qreal kInset = 12.0;

    explicit ScalePainter(int divisions = 100) : _divisions(divisions) {}

    int divisions() const { return _divisions; }
    // x of tick i in an area of the given width.
    qreal tickX(int i, qreal width) const;
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    int _divisions;
};

} // namespace korvell
