/*
 * Paints a ring, three bars and the word from fixed measures around the centre of a square mark.
 * sizeHint() and paintEvent() share wordFont(), so the width asked for matches the text drawn.
 */
#include "ui/home/logo_mark.h"

#include "ui/shell/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace korvell {

namespace {
const QString kWord = QStringLiteral("KORVELL");
constexpr qreal kMarkSize = 30;
constexpr qreal kGap = 10;
} // namespace

LogoMark::LogoMark(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents); // the header bar under it drags the window
}

QFont LogoMark::wordFont() const
{
    QFont f = font();
    f.setPixelSize(20);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    return f;
}

QSize LogoMark::sizeHint() const
{
    // A word 110.3 wide gives 150.3, rounded up to 151, plus 4 to spare: 155.
    return {qCeil(kMarkSize + kGap + QFontMetricsF(wordFont()).horizontalAdvance(kWord)) + 4, kHeight};
}

void LogoMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor amber = theme::accent();
    const QRectF mark(1, (height() - kMarkSize) / 2.0, kMarkSize, kMarkSize);

    painter.setPen(QPen(amber, 2.5));
    painter.setBrush(Qt::NoBrush);
    // The 2.5 pen reaches 1.25 beyond the outline, so an inset of 1.5 keeps the ring inside the
    // mark.
    painter.drawEllipse(mark.adjusted(1.5, 1.5, -1.5, -1.5));

    // Three bars of an equaliser, the middle one tallest.
    painter.setPen(Qt::NoPen);
    painter.setBrush(amber);
    const qreal barWidth = 3.6;
    const qreal bottom = mark.center().y() + 7;
    const qreal heights[] = {9, 15, 11};
    for (int i = 0; i < 3; ++i) {
        const qreal x = mark.center().x() + (i - 1) * 6.0 - barWidth / 2;
        painter.drawRoundedRect(QRectF(x, bottom - heights[i], barWidth, heights[i]), 1.2, 1.2);
    }

    painter.setPen(Qt::white);
    painter.setFont(wordFont());
    painter.drawText(QRectF(mark.right() + kGap, 0, width() - mark.right() - kGap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, kWord);
}

} // namespace korvell
