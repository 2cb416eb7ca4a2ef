#pragma once

#include <QImage>
#include <QStackedWidget>

namespace korvell {

// Where the home screen shows its current page, over a vertical gradient (dark
// at the top and bottom, blue-grey in the middle) with the command bar's
// shadow along the top edge.
class PageArea : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageArea(QWidget* parent = nullptr);

    // Paints the part area (in the page area's coordinates) of the background
    // of a page area of the given height: what a child draws over it when it
    // paints its own background whole.
    static void paintBackground(QPainter& painter, const QRect& area, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage _background;
};

} // namespace korvell
