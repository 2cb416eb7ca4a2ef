#pragma once

#include <QImage>
#include <QStackedWidget>

class QScrollArea;

namespace korvell {

// Where the home screen shows its current page, over a vertical gradient (dark
// at the top and bottom, blue-grey in the middle) with the command bar's
// shadow along the top edge. A page that needs more room than the area has
// scrolls inside it, so every page stays usable in a small window.
class PageArea : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageArea(QWidget* parent = nullptr);

    // Adds a page in a scroller of its own (transparent: the page lies on the
    // area's background) that scrolls only while the area is smaller than the
    // page's minimum size.
    void addPage(QWidget* page);
    void showPage(QWidget* page);
    // The scroller around a page added with addPage, or null.
    QScrollArea* scrollerOf(const QWidget* page) const;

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
