#pragma once

#include <QStackedWidget>

namespace korvell {

// Where the home screen shows its current page, over a vertical gradient (dark
// at the top and bottom, blue-grey in the middle) with the command bar's
// shadow along the top edge.
class PageArea : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageArea(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace korvell
