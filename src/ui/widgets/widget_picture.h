#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace korvell {

// A widget's last painted look, kept as a picture and copied again while what
// the widget shows is the same. A page of a few hundred controls repaints in a
// copy per control instead of laying out and drawing every text again.
//
// Key holds everything the paint depends on besides the widget's size and pixel
// ratio (texts, colours, font, state) and compares with ==. A key that misses
// something shows a stale look, so owners put in all they draw.
template <class Key>
class WidgetPicture {
public:
    // Draws the picture at the widget's origin, painting it first with
    // paint(QPainter&) when the key, the size or the pixel ratio changed.
    template <class Paint>
    void draw(QPainter& painter, const QWidget& widget, const Key& key, Paint&& paint)
    {
        const qreal ratio = widget.devicePixelRatioF();
        if (_pixmap.isNull() || widget.size() != _size || ratio != _ratio || !(key == _key)) {
            _size = widget.size();
            _ratio = ratio;
            _key = key;
            _pixmap = QPixmap(_size * ratio);
            _pixmap.setDevicePixelRatio(ratio);
            _pixmap.fill(Qt::transparent);
            QPainter picture(&_pixmap);
            picture.setFont(widget.font());
            paint(picture);
        }
        painter.drawPixmap(0, 0, _pixmap);
    }

    // Forgets the picture, so the next draw paints it again.
    void clear() { _pixmap = QPixmap(); }

private:
    QPixmap _pixmap;
    QSize _size;
    qreal _ratio = 0;
    Key _key{};
};

} // namespace korvell
