/*
 * Shows a notice on an overlay that covers its parent widget. The static showText hands the text
 * to the overlay built last; showMessage fills the label, lays out the box and fades it in, and a
 * single-shot timer later starts the fade out, after which the widget hides itself. The parent
 * must not be null, because the constructor installs an event filter on it.
 */
#include "ui/shell/toast.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

namespace korvell {

namespace {
constexpr int kRadius = 10;
constexpr int kPaddingX = 18;
constexpr int kPaddingY = 10;
} // namespace

Toast::Toast(QWidget* parent) : QWidget(parent)
{
    // The overlay spans the whole parent, so without this it would take the clicks meant for the
    // widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setLayoutDirection(Qt::LeftToRight);
    _label = new QLabel(this);
    _label->setWordWrap(true);
    _label->setAlignment(Qt::AlignCenter);
    _label->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: transparent;"));

    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.0);
    setGraphicsEffect(effect);
    _fade = new QPropertyAnimation(effect, "opacity", this);
    _fade->setDuration(kAnimationMs);
    connect(_fade, &QPropertyAnimation::finished, this, [this] {
        // Fades in both directions end here; only the one that reached zero may hide the widget.
        if (static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->opacity() <= 0.0)
            hide();
    });

    _hideTimer = new QTimer(this);
    _hideTimer->setSingleShot(true);
    connect(_hideTimer, &QTimer::timeout, this, [this] { fadeTo(0.0); });

    parent->installEventFilter(this);
    fitToParent();
    hide();
    _installed = this;
}

Toast::~Toast()
{
    // A newer overlay may have taken the place already, and it must stay installed.
    if (_installed == this)
        _installed = nullptr;
}

void Toast::showText(const QString& text, int durationMs)
{
    _lastText = text;
    if (_installed)
        _installed->showMessage(text, durationMs);
}

QString Toast::lastText() { return _lastText; }
void Toast::clearLastText() { _lastText.clear(); }

void Toast::showMessage(const QString& text, int durationMs)
{
    _lastText = text;
    _label->setText(text);
    fitToParent();
    show();
    raise();
    fadeTo(1.0);
    // The fade in is added to the time: the default 2300 ms gives 2550 ms before the fade out
    // starts. Restarting the timer also drops the pending hide of an earlier message.
    _hideTimer->start(durationMs + kAnimationMs);
}

QString Toast::currentText() const { return isVisible() ? _label->text() : QString(); }
bool Toast::isShowing() const { return isVisible(); }

void Toast::fadeTo(qreal opacity)
{
    auto* effect = static_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    _fade->stop();
    // Starts from the present opacity, so a message that arrives during a fade out brightens again
    // without a jump.
    _fade->setStartValue(effect->opacity());
    _fade->setEndValue(opacity);
    _fade->start();
}

void Toast::fitToParent()
{
    if (!parentWidget())
        return;
    setGeometry(parentWidget()->rect());
    const int maxWidth = qMax(120, width() * 2 / 3);
    // One line when the text fits two thirds of the window, wrapped beyond that.
    const int lineWidth = _label->fontMetrics().horizontalAdvance(_label->text()) + 2;
    // In a window 600 wide maxWidth is 400, which leaves at most 364 for the text once the padding
    // of 18 on either side is taken off.
    const int textWidth = qMin(lineWidth, maxWidth - 2 * kPaddingX);
    _label->setMaximumWidth(textWidth);
    const QSize text(textWidth, qMin(_label->heightForWidth(textWidth), height()));
    const QSize box(text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY);
    _box = QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
    _label->setGeometry(_box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY));
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    // A child added later is stacked above the overlay, so a visible notice has to be raised
    // again.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        fitToParent();
        if (isVisible())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.87)));
    painter.drawRoundedRect(_box, kRadius, kRadius);
}

} // namespace korvell
