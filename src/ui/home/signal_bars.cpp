/*
 * Turns a dBm reading into zero to four lit bars and paints them as a staircase, lit ones in amber
 * and the rest in faint white.
 */
#include "ui/home/signal_bars.h"

#include <QPainter>

namespace korvell {

SignalBars::SignalBars(int rssi, QWidget* parent) : QWidget(parent), _rssi(rssi)
{
    setFixedSize(sizeHint());
}

int SignalBars::barsFor(int rssi)
{
    // 0 dBm is what a backend reports when it knows no strength.
    if (rssi >= 0 || rssi < -90)
        return 0;
    if (rssi >= -60)
        return 4;
    if (rssi >= -70)
        return 3;
    if (rssi >= -80)
        return 2;
    return 1;
}

void SignalBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int lit = bars();
    constexpr int kBars = 4;
    const qreal barWidth = 3;
    // The three gaps share what four 3-pixel bars leave free: at a width of 18, (18 - 12) / 3 = 2.
    const qreal gap = (width() - kBars * barWidth) / (kBars - 1);
    for (int i = 0; i < kBars; ++i) {
        const qreal h = height() * (i + 1) / qreal(kBars);
        const QRectF bar(i * (barWidth + gap), height() - h, barWidth, h);
        painter.fillRect(bar, i < lit ? QColor(0xEF, 0xAA, 0x18) : QColor(255, 255, 255, 50));
    }
}

} // namespace korvell
