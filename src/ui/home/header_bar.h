#pragma once

#include "core/util/listener_handle.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QLabel;

namespace korvell {

class ClickButton;
class ConnectionArea;
class IconButton;
class LogoMark;

// The top of the frameless window: logo, undo and redo (their tooltips name
// the step), VERIFY (enabled while a device is connected and initialised),
// the "Offline: changes stay in this console" note while no DSP is linked,
// connection area and the window's minimise, maximise and close buttons.
// Dragging anywhere on the bar (outside its buttons) moves the window, and a
// double-click there maximises it or gives it back its normal size. The home
// screen gives VERIFY its action.
class HeaderBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 56;

    explicit HeaderBar(QWidget* parent = nullptr);

    ConnectionArea* connectionArea() const { return _connection; }
    IconButton* closeButton() const { return _close; }
    IconButton* minimizeButton() const { return _minimize; }
    IconButton* maximizeButton() const { return _maximize; }
    IconButton* undoButton() const { return _undo; }
    IconButton* redoButton() const { return _redo; }
    ClickButton* verifyButton() const { return _verify; }
    // Shown while no DSP is linked.
    QLabel* offlineBanner() const { return _offline; }
    void setOnVerify(std::function<void()> onVerify);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showHistory();
    void _showVerify();
    void _showOffline();
    void _showWindowState();
    void _toggleMaximized();

    LogoMark* _logo = nullptr;
    IconButton* _undo = nullptr;
    IconButton* _redo = nullptr;
    ClickButton* _verify = nullptr;
    QLabel* _offline = nullptr;
    std::function<void()> _onVerify;
    ListenerHandle _historyListener;
    ListenerHandle _deviceListener;
    ConnectionArea* _connection = nullptr;
    IconButton* _minimize = nullptr;
    IconButton* _maximize = nullptr;
    IconButton* _close = nullptr;
    // A press on the bar becomes a window move once the pointer has travelled.
    bool _pressed = false;
    bool _dragging = false;
    QPoint _pressPosition;
    QPoint _grabOffset;
};

} // namespace korvell
