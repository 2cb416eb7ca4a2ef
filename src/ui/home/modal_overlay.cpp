/*
 * Lays a dimmed child widget over the whole host window, with a fixed-size panel in its centre.
 * open() remembers the focus, covers the window and takes the focus; clicks and keys then end here
 * or in the panel. Every way of closing goes through finish(), which disposes, returns the focus,
 * hides, schedules deletion and only then reports the result. Stacked overlays find their order in
 * the window's child list, and only the topmost pulls stray focus back.
 */
#include "ui/home/modal_overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace korvell {

namespace {
constexpr char kOverlayProperty[] = "korvellModalOverlay";

// The panel paints its own rounded background.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {}
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
        painter.setBrush(color);
        // The half-pixel inset puts the 1 wide border on pixel centres, so it is drawn sharp and
        // not cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};
} // namespace

// The host's window becomes the parent, whichever widget was passed, so openOverlays() finds the
// dialog among the window's direct children.
ModalOverlay::ModalOverlay(QWidget* host, const QSize& panelSize, const QString& title)
    : QWidget(host ? host->window() : nullptr), _host(host ? host->window() : nullptr)
{
    setProperty(kOverlayProperty, true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    auto* panel = new Panel(this);
    _panel = panel;
    setPanelColor(QColor::fromRgb(0x33, 0x35, 0x40));
    _panel->setFixedSize(panelSize);
    auto* layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    _title = new QLabel(title, _panel);
    _title->setObjectName(QStringLiteral("dialogTitle"));
    QFont font = _title->font();
    font.setPixelSize(18);
    font.setWeight(QFont::Medium);
    _title->setFont(font);
    _title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(_title);
    _content = new QVBoxLayout();
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(8);
    layout->addLayout(_content, 1);

    if (_host)
        _host->installEventFilter(this);
    // Keyboard focus stays inside the topmost dialog.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The _finished test lets finish() hand the focus back outside; without the isTopmost()
        // test, two stacked dialogs would pull it from each other.
        if (!isVisible() || _finished || !now || !isTopmost())
            return;
        if (now != this && !isAncestorOf(now))
            setFocus(Qt::OtherFocusReason);
    });
}

ModalOverlay::~ModalOverlay()
{
    if (_host)
        _host->removeEventFilter(this);
}

void ModalOverlay::setPanelColor(const QColor& color)
{
    _panelColor = color;
    static_cast<Panel*>(_panel)->color = color;
    _panel->update();
}

void ModalOverlay::setConfirmKeys(std::function<void()> onEnter, std::function<void()> onEscape)
{
    _onEnter = std::move(onEnter);
    _onEscape = std::move(onEscape);
}

void ModalOverlay::open()
{
    // Must run before setFocus() below, which would make the overlay itself the remembered widget.
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window())
        _focusBefore = focused;
    cover();
    show();
    // Also moves the overlay to the end of the window's children, which is what isTopmost() reads.
    raise();
    setFocus(Qt::OtherFocusReason);
}

void ModalOverlay::cover()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    _panel->move((width() - _panel->width()) / 2, (height() - _panel->height()) / 2);
}

bool ModalOverlay::isTopmost() const
{
    const QList<ModalOverlay*> open = openOverlays(window());
    return !open.isEmpty() && open.last() == this;
}

QList<ModalOverlay*> ModalOverlay::openOverlays(QWidget* window)
{
    QList<ModalOverlay*> result;
    if (!window)
        return result;
    for (QObject* child : window->children()) {
        auto* overlay = qobject_cast<ModalOverlay*>(child);
        if (overlay && overlay->property(kOverlayProperty).toBool() && !overlay->isFinished() && overlay->isVisible())
            result.append(overlay);
    }
    return result;
}

void ModalOverlay::ensureDisposed()
{
    // The flag is set before dispose() runs, so a nested call returns at once.
    if (std::exchange(_disposed, true))
        return;
    dispose();
}

void ModalOverlay::finish(Result result)
{
    if (std::exchange(_finished, true))
        return;
    ensureDisposed();
    // Hiding a focused dialog would pass the focus on to whatever follows it
    // (the header's DISCONNECT): it goes back where it came from, or nowhere.
    QWidget* const focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused))) {
        QWidget* const back = _focusBefore.data();
        // The remembered widget may have been deleted, hidden or disabled meanwhile; the QPointer
        // then yields null or the tests fail, and the focus is cleared.
        if (back && back->isVisible() && back->isEnabled() && back != this && !isAncestorOf(back))
            back->setFocus(Qt::OtherFocusReason);
        else
            focused->clearFocus();
    }
    hide();
    deleteLater();
    // Runs last, so the callback may open another dialog: this one is already hidden and finished,
    // and deleteLater() keeps it alive until the event loop runs again.
    if (auto onClosed = std::exchange(_onClosed, nullptr))
        onClosed(result);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A child does not follow its parent's size by itself, so the barrier is fitted and the panel
    // centred anew.
    if (watched == _host && event->type() == QEvent::Resize)
        cover();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (_dismissible && !_panel->geometry().contains(event->position().toPoint()))
        finish(std::nullopt);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // The copy keeps the action alive while it runs, even if it replaces the handlers through
        // setConfirmKeys(). An action set here takes precedence over dismissing.
        if (auto onEscape = _onEscape)
            onEscape();
        else if (_dismissible)
            finish(std::nullopt);
        return;
    }
    // Without an Enter action the key is swallowed. A disabled focused button is passed over and
    // the action runs instead.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _onEnter) {
        // A button that has the focus is what Enter means.
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            button && isAncestorOf(button) && button->isEnabled()) {
            button->click();
            return;
        }
        auto onEnter = _onEnter;
        onEnter();
    }
}

void ModalOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138)); // black at 54 %
}

} // namespace korvell
