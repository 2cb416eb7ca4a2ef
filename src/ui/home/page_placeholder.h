#pragma once

#include <QWidget>

namespace korvell {

// Stands in for a page of the home screen that is not part of this build: its
// title, centred and dimmed.
class PagePlaceholder : public QWidget {
    Q_OBJECT

public:
    explicit PagePlaceholder(const QString& title, QWidget* parent = nullptr);
};

} // namespace korvell
