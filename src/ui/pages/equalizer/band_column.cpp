/*
 * Draws one column of the table and reports left presses and focus arrivals to the owner through a
 * callback. Presses come in through mousePressEvent and focus through the event filter that addBox
 * installs; both end in _pick. Picking does not change the look by itself: the tint follows
 * setSelected, which schedules a repaint.
 */
#include "ui/pages/equalizer/band_column.h"

#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"
#include "ui/widgets/entry_field.h"

#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace korvell {

BandColumn::BandColumn(int band, std::function<void(int)> onPicked, QWidget* parent)
    : QWidget(parent), _band(band), _onPicked(std::move(onPicked))
{
    setAccessibleName(bilingual("Band %1", "频段 %1").arg(band + 1));
    setToolTip(bilingual("Band %1: click to select it on the curve", "频段 %1：单击以在曲线上选中").arg(band + 1));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, kBottomMargin);
    _layout->setSpacing(kSpacing);
    // The number is painted, not a widget, so the layout has to keep its strip free.
    _layout->addSpacing(kHeaderHeight);
    // A font of its own, not the column's: the boxes inherit that.
    _numberFont = font();
    _numberFont.setPixelSize(10);
    // Sets the font before any painting, because paintColumn asks for the size of the number
    // before it draws it.
    _number.prepare(QTransform(), _numberFont);
    _number.setText(QString::number(band + 1));
    _number.setPerformanceHint(QStaticText::AggressiveCaching);
}

void BandColumn::addBox(QWidget* box)
{
    _layout->addWidget(box, 0, Qt::AlignHCenter);
    // Finds the fields at any depth inside the box, but only those that exist now; one created
    // later would not pick the band.
    for (EntryField* field : box->findChildren<EntryField*>())
        field->installEventFilter(this);
}

void BandColumn::setSelected(bool selected)
{
    if (selected == _selected)
        return;
    _selected = selected;
    update();
}

void BandColumn::_pick()
{
    if (_onPicked)
        _onPicked(_band);
}

void BandColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The selection is the only state of the column that changes what paintColumn draws, so it is
    // the whole key. Any further state used there has to join PictureKey, or an outdated picture
    // could be shown.
    _picture.draw(painter, *this, PictureKey{_selected}, [this](QPainter& picture) { paintColumn(picture); });
}

void BandColumn::paintColumn(QPainter& painter) const
{
    const QRect header = headerRect();
    if (_selected) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QColor tint = theme::accent();
        tint.setAlpha(70);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        // The number on an amber chip, like the edited output's name chip.
        painter.setBrush(theme::accent());
        painter.drawRoundedRect(QRectF(header).adjusted(1.5, 0.5, -1.5, -0.5), 4, 4);
    }
    painter.setFont(_numberFont);
    painter.setPen(_selected ? QColor(Qt::black) : QColor(0xC9, 0xCB, 0xD2));
    const QSizeF size = _number.size();
    // QRect::center gives a whole pixel, so 0.5 moves to its middle. In a column 61 wide the
    // centre is 30, then 30.5, and a number 12 wide starts at 24.5.
    painter.drawStaticText(QPointF(header.center().x() + 0.5 - size.width() / 2.0,
                                   header.top() + (header.height() - size.height()) / 2.0),
                           _number);
}

void BandColumn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        // The base class ignores the press, so it travels on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    _pick();
    event->accept();
}

bool BandColumn::eventFilter(QObject* watched, QEvent* event)
{
    // The user's own moves only: a field that gets the focus as a window opens picks nothing.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            _pick();
    }
    // The event is only observed: the base class returns false, and the field still handles its
    // own focus.
    return QWidget::eventFilter(watched, event);
}

} // namespace korvell
