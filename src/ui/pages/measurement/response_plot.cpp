/*
 * Draws level curves over a logarithmic frequency axis. setCurves() replaces the whole set and
 * schedules a repaint; paintEvent() then derives the level range from the finite values, draws the
 * grid and lays the curves and their names over it. Curves carry levels only: value i belongs to
 * frequency i of CurveGrid.
 */
#include "ui/pages/measurement/response_plot.h"

#include "core/measurement/curve_grid.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {

constexpr double kLowHz = 20.0;
constexpr double kHighHz = 20000.0;
constexpr int kMargin = 28;

} // namespace

ResponsePlot::ResponsePlot(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 180);
    // Qt does not clear the background for an opaque widget, so paintEvent() must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ResponsePlot::setCurves(std::vector<Curve> curves)
{
    _curves = std::move(curves);
    update();
}

void ResponsePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1e, 0x1e, 0x1e));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(kMargin + 8, 8, -8, -kMargin);

    double low = INFINITY;
    double high = -INFINITY;
    for (const Curve& curve : _curves)
        for (const double level : curve.levels)
            if (std::isfinite(level)) {
                low = std::min(low, level);
                high = std::max(high, level);
            }
    // low is still infinite when there are no curves or no finite level; the axis then spans -12
    // to 12 dB.
    if (!std::isfinite(low)) {
        low = -12.0;
        high = 12.0;
    }
    // Whole 6 dB lines around what is shown, at least 24 dB tall.
    low = std::floor(low / 6.0) * 6.0;
    // Levels from 71 to 83 dB give low 66 and a rounded high of 84, raised to 90. The minimum
    // height also keeps y() from dividing by zero when a curve is flat.
    high = std::max(std::ceil(high / 6.0) * 6.0, low + 24.0);

    // Equal frequency ratios take equal widths: 200 Hz lies a third of the way from 20 Hz to 20
    // kHz.
    const auto x = [&](double hz) {
        return area.left() + area.width() * std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
    };
    const auto y = [&](double db) { return area.bottom() - area.height() * (db - low) / (high - low); };

    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    for (double db = low; db <= high + 1e-9; db += 6.0) {
        painter.drawLine(QPointF(area.left(), y(db)), QPointF(area.right(), y(db)));
        painter.drawText(QRectF(0, y(db) - 7, kMargin + 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(db, 'f', 0));
    }
    for (const double hz : {20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        painter.drawLine(QPointF(x(hz), area.top()), QPointF(x(hz), area.bottom()));
        const QString label = hz >= 1000.0 ? QStringLiteral("%1k").arg(hz / 1000.0) : QString::number(hz);
        painter.drawText(QRectF(x(hz) - 20, area.bottom() + 2, 40, 14), Qt::AlignCenter, label);
    }

    const std::vector<double>& grid = CurveGrid::frequencies();
    int legendRow = 0;
    for (const Curve& curve : _curves) {
        QPainterPath path;
        bool drawing = false;
        for (std::size_t i = 0; i < curve.levels.size() && i < grid.size(); ++i) {
            // A level that is not finite breaks the line: the next finite point starts a new
            // stretch, so no segment bridges the gap.
            if (!std::isfinite(curve.levels[i])) {
                drawing = false;
                continue;
            }
            const QPointF point(x(grid[i]), y(curve.levels[i]));
            drawing ? path.lineTo(point) : path.moveTo(point);
            drawing = true;
        }
        QPen pen(curve.color, 1.6);
        if (curve.dashed)
            pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        painter.drawPath(path);
        // Names stack downwards from the top right, 14 pixels per curve, in the pen colour of
        // their curve.
        painter.drawText(QRectF(area.right() - 200, area.top() + 4 + 14 * legendRow++, 194, 14),
                         Qt::AlignRight | Qt::AlignVCenter, curve.name);
    }
}

} // namespace korvell
