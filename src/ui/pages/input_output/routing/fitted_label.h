#pragma once

#include <QColor>
#include <QWidget>

namespace korvell {

// One line of text, centred, at a given pixel size; a text too long for the
// width ends in "…" and the label's tooltip shows it whole (channel names on
// the cards: every card of a kind keeps the same size).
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
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _showWhole();

    QString _text;
    int _pixelSize = 14;
    QColor _color = Qt::black;
};

} // namespace korvell
