#pragma once

#include <QRect>
#include <QWidget>

namespace korvell {

class Toast;
class VoxtrelApp;

// The frameless desktop window: the application root with the toast overlay
// around it. The first time it opens centred at 1280 x 800, or as much of it as
// the screen has room for; after that at the size, place and maximised state it
// had when it was last closed (kept in the application's settings). It cannot be
// made smaller than 1024 x 600 (a laptop of 1366 x 768 at 125 %); what does not
// fit then scrolls. A thin border around the content resizes it from every edge
// and corner.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1024;
    static constexpr int kMinimumHeight = 600;
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;
    // The width of the resizing border (none while maximised).
    static constexpr int kResizeBorder = 4;
    static constexpr char kGeometryKey[] = "window/geometry";
    static constexpr char kMaximizedKey[] = "window/maximized";

    explicit MainWindow(QWidget* parent = nullptr);

    VoxtrelApp* app() const { return _app; }
    Toast* toast() const { return _toast; }

    // The window set-up: minimum size, then the remembered geometry or the
    // default size (within the screen's room) centred on its screen, shown. Runs once.
    void setUpAndShow();
    // Maximised <-> normal (the header's button and double-click).
    void toggleMaximized();

    // The edges of the window under a point of the window (none inside the content).
    Qt::Edges edgesAt(const QPoint& pos) const;
    // The size the window first opens at on a screen with this much room.
    static QSize defaultSize(const QSize& available);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _rememberGeometry();
    void _showBorder();

    VoxtrelApp* _app = nullptr;
    Toast* _toast = nullptr;
    bool _setUp = false;
    // A resize followed by hand where the window system cannot do it.
    Qt::Edges _resizing;
    QPoint _pressGlobal;
    QRect _pressGeometry;
};

} // namespace korvell
