/*
 * Gives scroll bars a fixed thickness, divides their length into handle and page areas, and paints
 * the handle alone. Painting asks subControlRect for the handle, so a change to the geometry there
 * moves both what is seen and what is hit. Other controls and metrics go on to the Fusion base
 * style.
 */
#include "ui/widgets/thin_scroll_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

namespace korvell {

namespace {

const QColor kHandle(0xBE, 0xC4, 0xD3, 0x80);

} // namespace

// QProxyStyle takes ownership of the Fusion style passed to it.
ThinScrollBarStyle::ThinScrollBarStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

ThinScrollBarStyle* ThinScrollBarStyle::instance()
{
    // The pointer turns null when the application deletes the style, so a later call makes a new
    // one instead of returning a dangling pointer.
    static QPointer<ThinScrollBarStyle> style;
    if (!style) {
        style = new ThinScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

int ThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_ScrollBarExtent)
        return kExtent;
    if (metric == PM_ScrollBarSliderMin)
        return kMinimumHandle;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect ThinScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                         const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);

    // The groove is the whole bar: no arrow buttons take room at the ends.
    const QRect groove = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? groove.height() : groove.width();
    // 64-bit arithmetic keeps the difference, and the product on the next line, from overflowing
    // int.
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    // The handle takes the visible share of the content: length 200, range 0 to 300 and page 100
    // give 200 * 100 / 400 = 50. With no range it fills the bar.
    int handle = range > 0 ? int(qint64(length) * bar->pageStep / (range + std::max(bar->pageStep, 1))) : length;
    // The lower bound is itself limited to the length, since clamp needs low <= high; a 10-pixel
    // bar gets a 10-pixel handle.
    handle = std::clamp(handle, std::min(kMinimumHandle, length), length);
    // Spreads the range over the free length. In the example above, position 150 of 300 maps to 75
    // of the 150 free pixels, so the handle covers 75 to 125 and the page areas take the rest.
    const int offset = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                               bar->upsideDown);
    const auto along = [&](int from, int size) {
        return vertical ? QRect(groove.x(), groove.y() + from, groove.width(), size)
                        : QRect(groove.x() + from, groove.y(), size, groove.height());
    };
    switch (sub) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return along(offset, handle);
    case SC_ScrollBarSubPage:
        return along(0, offset);
    case SC_ScrollBarAddPage:
        return along(offset + handle, length - offset - handle);
    // Arrow buttons get an empty rectangle, so they take no clicks.
    default:
        return {};
    }
}

void ThinScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                            QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Only the handle: the bar itself lets the list's background through.
    const QRect handle = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // With no range the handle would fill the whole bar, so nothing is painted.
    if (handle.isEmpty() || bar->maximum <= bar->minimum)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kHandle);
    const qreal radius = kExtent / 2.0;
    painter->drawRoundedRect(QRectF(handle), radius, radius);
    painter->restore();
}

} // namespace korvell
