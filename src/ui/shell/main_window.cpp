#include "ui/shell/main_window.h"

#include "ui/shell/toast.h"
#include "ui/shell/voxtrel_app.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace korvell {

namespace {
// A remembered place is used only while enough of its top (where it is
// dragged from) lies on a screen that exists now.
bool reachable(const QRect& geometry)
{
    constexpr int kGrip = 100;
    const QRect top(geometry.topLeft(), QSize(geometry.width(), 40));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = top & screen->availableGeometry();
        if (shared.width() >= kGrip && shared.height() >= 10)
            return true;
    }
    return false;
}

Qt::CursorShape cursorFor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) ? bool(edges & Qt::TopEdge) : bool(edges & Qt::BottomEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}
} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QString::fromLatin1(VoxtrelApp::kTitle));
    setObjectName(QStringLiteral("mainWindow"));
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kResizeBorder, kResizeBorder, kResizeBorder, kResizeBorder);
    _app = new VoxtrelApp(this);
    // The content keeps its own pointer; only the border shows the resize arrows.
    _app->setCursor(Qt::ArrowCursor);
    layout->addWidget(_app);
    _toast = new Toast(this);
}

void MainWindow::setUpAndShow()
{
    if (_setUp)
        return;
    _setUp = true;
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kDefaultWidth, kDefaultHeight);
    resize(defaultSize(available.size()));
    QSettings settings;
    const QRect remembered = settings.value(QLatin1String(kGeometryKey)).toRect();
    if (remembered.isValid() && reachable(remembered))
        setGeometry(remembered);
    else
        move(available.center() - rect().center());
    if (settings.value(QLatin1String(kMaximizedKey)).toBool())
        showMaximized();
    else
        show();
}

void MainWindow::toggleMaximized()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

QSize MainWindow::defaultSize(const QSize& available)
{
    // The EQ plot needs the default height for its full scale; a smaller
    // screen gets what it has, down to the least the window can be.
    return QSize(std::clamp(available.width(), kMinimumWidth, kDefaultWidth),
                 std::clamp(available.height(), kMinimumHeight, kDefaultHeight));
}

Qt::Edges MainWindow::edgesAt(const QPoint& pos) const
{
    if (isMaximized() || isFullScreen())
        return {};
    // Corners answer over a longer stretch than the thin border, so they are easy to hit.
    constexpr int kCornerReach = 12;
    Qt::Edges edges;
    const bool nearLeft = pos.x() < kResizeBorder;
    const bool nearRight = pos.x() >= width() - kResizeBorder;
    const bool nearTop = pos.y() < kResizeBorder;
    const bool nearBottom = pos.y() >= height() - kResizeBorder;
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return {};
    if (nearLeft || ((nearTop || nearBottom) && pos.x() < kCornerReach))
        edges |= Qt::LeftEdge;
    if (nearRight || ((nearTop || nearBottom) && pos.x() >= width() - kCornerReach))
        edges |= Qt::RightEdge;
    if (nearTop || ((nearLeft || nearRight) && pos.y() < kCornerReach))
        edges |= Qt::TopEdge;
    if (nearBottom || ((nearLeft || nearRight) && pos.y() >= height() - kCornerReach))
        edges |= Qt::BottomEdge;
    return edges;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    _rememberGeometry();
    QWidget::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        _showBorder();
}

void MainWindow::_rememberGeometry()
{
    if (!_setUp)
        return;
    QSettings settings;
    // A maximised window remembers the normal size under it too.
    settings.setValue(QLatin1String(kGeometryKey), isMaximized() || isMinimized() ? normalGeometry() : geometry());
    settings.setValue(QLatin1String(kMaximizedKey), isMaximized());
}

void MainWindow::_showBorder()
{
    // A maximised window has nothing to resize from: the content reaches the screen's edges.
    const int border = (isMaximized() || isFullScreen()) ? 0 : kResizeBorder;
    layout()->setContentsMargins(border, border, border, border);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x15, 0x16, 0x1B));
    painter.setPen(QColor(0x3A, 0x3C, 0x45));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !edges) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window system resizes where it can (it knows about snapping and
    // Wayland); otherwise the border follows the pointer.
    if (QWindow* handle = windowHandle(); handle && handle->startSystemResize(edges))
        return;
    _resizing = edges;
    _pressGlobal = event->globalPosition().toPoint();
    _pressGeometry = geometry();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!_resizing) {
        setCursor(cursorFor(edgesAt(event->position().toPoint())));
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - _pressGlobal;
    QRect next = _pressGeometry;
    const QSize least = minimumSize();
    if (_resizing & Qt::LeftEdge)
        next.setLeft(std::min(next.left() + delta.x(), next.right() + 1 - least.width()));
    if (_resizing & Qt::RightEdge)
        next.setRight(std::max(next.right() + delta.x(), next.left() - 1 + least.width()));
    if (_resizing & Qt::TopEdge)
        next.setTop(std::min(next.top() + delta.y(), next.bottom() + 1 - least.height()));
    if (_resizing & Qt::BottomEdge)
        next.setBottom(std::max(next.bottom() + delta.y(), next.top() - 1 + least.height()));
    setGeometry(next);
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event)
{
    _resizing = {};
    QWidget::mouseReleaseEvent(event);
}

} // namespace korvell
