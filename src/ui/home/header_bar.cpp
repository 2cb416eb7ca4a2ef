#include "ui/home/header_bar.h"

#include "ui/home/connection_area.h"
#include "ui/home/logo_mark.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace korvell {

HeaderBar::HeaderBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    _logo = new LogoMark(this);
    _connection = new ConnectionArea(this);
    _close = new IconButton(MaterialIcons::kHighlightOff, 18, QColor(0x9A, 0x9C, 0xA3), this);
    _close->setObjectName(QStringLiteral("closeButton"));
    _close->setFixedSize(20, 20);
    _close->setToolTip(bilingual("Close", "关闭"));
    _close->setOnPressed([this] {
        QWidget* main = window();
        if (main && main->windowHandle())
            main->close();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 14, 0);
    layout->setSpacing(0);
    layout->addWidget(_logo, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(_connection, 0, Qt::AlignVCenter);
    layout->addSpacing(24);
    layout->addWidget(_close, 0, Qt::AlignVCenter);
}

void HeaderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(0x15, 0x16, 0x1B));
}

void HeaderBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Let the window system move the window where it can (it knows about
    // screens, snapping and Wayland); otherwise follow the pointer ourselves.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    _dragging = true;
    _grabOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
    event->accept();
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event)
{
    if (_dragging && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - _grabOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event)
{
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

} // namespace korvell
