#include "ui/home/page_area.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/widgets/thin_scroll_bar_style.h"

namespace korvell {

PageArea::PageArea(QWidget* parent) : QStackedWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
}

void PageArea::addPage(QWidget* page)
{
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Nothing between the area and the page paints: the page keeps the area's gradient.
    scroller->setAutoFillBackground(false);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->horizontalScrollBar()->setStyle(ThinScrollBarStyle::instance());
    scroller->verticalScrollBar()->setStyle(ThinScrollBarStyle::instance());
    scroller->setWidget(page);
    page->setAutoFillBackground(false);
    addWidget(scroller);
}

void PageArea::showPage(QWidget* page)
{
    QScrollArea* scroller = scrollerOf(page);
    setCurrentWidget(scroller ? static_cast<QWidget*>(scroller) : page);
}

QScrollArea* PageArea::scrollerOf(const QWidget* page) const
{
    for (int i = 0; i < count(); ++i)
        if (auto* scroller = qobject_cast<QScrollArea*>(widget(i)); scroller && scroller->widget() == page)
            return scroller;
    return nullptr;
}

void PageArea::paintEvent(QPaintEvent* event)
{
    // Painted once per size and copied: a gradient is filled span by span, and
    // the raster engine hands the spans of a large fill to other threads.
    const qreal ratio = devicePixelRatioF();
    if (_background.size() != size() * ratio || _background.devicePixelRatio() != ratio) {
        _background = QImage(size() * ratio, QImage::Format_RGB32);
        _background.setDevicePixelRatio(ratio);
        QPainter painter(&_background);
        paintBackground(painter, rect(), height());
    }
    QPainter painter(this);
    const QRect area = event->rect();
    painter.drawImage(area, _background, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

void PageArea::paintBackground(QPainter& painter, const QRect& area, int height)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0.0, QColor::fromRgba(0xFF1A1B20));
    gradient.setColorAt(0.5, QColor::fromRgba(0xFF3F4A61));
    gradient.setColorAt(1.0, QColor::fromRgba(0xFF1A1B20));
    painter.fillRect(area, gradient);
    const QRect top = area.intersected(QRect(area.left(), 0, area.width(), 8));
    if (top.isEmpty())
        return;
    QLinearGradient shadow(0, 0, 0, 8);
    shadow.setColorAt(0.0, QColor(0, 0, 0, 150));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(top, shadow);
}

} // namespace korvell
