/*
 * A fixed-size button that leaves its drawing to ArrowPainter and passes its clicks to a callback.
 */
#include "ui/widgets/arrow_check_button.h"

#include "ui/painters/arrow_painter.h"

#include <QPainter>

namespace korvell {

ArrowCheckButton::ArrowCheckButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFixedSize(50, 50);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calls a copy, so the callback may replace _onChanged while it runs.
        if (auto onChanged = _onChanged)
            onChanged(true);
    });
}

void ArrowCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ArrowPainter().paint(painter, size());
}

} // namespace korvell
