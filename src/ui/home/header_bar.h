#pragma once

#include <QPoint>
#include <QWidget>

namespace korvell {

class ConnectionArea;
class IconButton;
class LogoMark;

// The top of the frameless window: logo, connection area and close button.
// Dragging anywhere on the bar (outside its buttons) moves the window.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    explicit HeaderBar(QWidget* parent = nullptr);

    ConnectionArea* connectionArea() const { return _connection; }
    IconButton* closeButton() const { return _close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    LogoMark* _logo = nullptr;
    ConnectionArea* _connection = nullptr;
    IconButton* _close = nullptr;
    bool _dragging = false;
    QPoint _grabOffset;
};

} // namespace korvell
