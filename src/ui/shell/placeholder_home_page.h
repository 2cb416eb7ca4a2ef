#pragma once

#include <QWidget>

namespace korvell {

// Stands in for the home screen: the title and a close button.
class PlaceholderHomePage : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderHomePage(QWidget* parent = nullptr);
};

} // namespace korvell
