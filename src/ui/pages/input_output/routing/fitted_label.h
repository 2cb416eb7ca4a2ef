#pragma once

#include <QColor>
#include <QWidget>

namespace korvell {

// One line of text, centred, at a given pixel size, scaled down as a whole when
// it would not fit the width (channel names on the cards).
class FittedLabel : public QWidget {
    Q_OBJECT

public:
    explicit FittedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return _text; }
    void setPixelSize(int pixelSize);
    void setColor(const QColor& color);
    QColor color() const { return _color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _text;
    int _pixelSize = 14;
    QColor _color = Qt::black;
};

} // namespace korvell
