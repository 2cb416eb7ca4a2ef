/*
 * Stacks one output's card, arrow, clipping warning and drop zone, and turns taps and name edits
 * into callbacks. The owner pushes the name, the selection and the share sum in; taps on the card
 * and on the editable name meet in _select.
 */
#include "ui/pages/input_output/routing/output_column.h"

#include "ui/localization/bilingual.h"

#include "ui/widgets/row_text_size.h"

#include "ui/pages/input_output/routing/drag_card.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/fitted_label.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/widgets/arrow_check_button.h"
#include "ui/widgets/editable_label.h"

#include "ui/localization/bilingual.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace korvell {

namespace {
constexpr int kCardWidth = 72;
constexpr int kCardHeight = 25;
constexpr int kNameSize = 15;
// Room the editable name leaves for its text inside the card.
constexpr int kNameMargin = 14;
} // namespace

OutputColumn::OutputColumn(int output, bool renamable, QWidget* parent) : QWidget(parent), _output(output)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    _card = new DragCard(this);
    _card->setFixedSize(kCardWidth, kCardHeight);
    _card->setRadius(15);
    _card->setCursor(Qt::PointingHandCursor);
    // DragCard already filters its own events; this later filter runs first and passes events on,
    // so both see the release.
    _card->installEventFilter(this);
    auto* inside = new QVBoxLayout(_card);
    inside->setContentsMargins(2, 0, 2, 0);
    if (renamable) {
        _editable = new EditableLabel(QString(), _card);
        _editable->setFontSize(kNameSize);
        _editable->setColor(Qt::black);
        _editable->setOnSelect([this](bool) { _select(); });
        // Outputs count from 0, so output 0 is announced as 1; the warning's object name below
        // keeps the 0.
        _editable->editor()->setAccessibleName(bilingual("Name of output %1", "输出 %1 的名称").arg(output + 1));
        _editable->setOnSubmitted([this](const QString& text) {
            // The callback is copied first, so it stays alive if the call replaces onRenamed or
            // deletes this column.
            if (auto renamed = onRenamed)
                renamed(text);
        });
        inside->addWidget(_editable);
    } else {
        _fixed = new FittedLabel(QString(), _card);
        _fixed->setPixelSize(14);
        _fixed->setColor(Qt::black);
        inside->addWidget(_fixed);
    }
    layout->addWidget(_card, 0, Qt::AlignHCenter);

    // The arrow only points from the inputs to the output; a tap on it means nothing.
    _arrow = new ArrowCheckButton(this);
    _arrow->setFocusPolicy(Qt::NoFocus);
    layout->addStretch(1);
    layout->addWidget(_arrow, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    _headroom = new QLabel(this);
    _headroom->setObjectName(QStringLiteral("headroomWarning%1").arg(output));
    _headroom->setAlignment(Qt::AlignCenter);
    _headroom->setStyleSheet(QStringLiteral("color: black; background: #EFAA18; border-radius: 3px; font-size: 11px;"
                                            " padding: 1px 2px;"));
    _headroom->hide();
    layout->addWidget(_headroom);

    _zone = new DropZone(this);
    layout->addWidget(_zone);
}

void OutputColumn::showOutput(const QString& name, bool selected)
{
    _card->setColors(selected ? route_colors::selected() : route_colors::card(), Qt::transparent);
    _arrow->setAccessibleName(bilingual("Inputs to %1", "输入至 %1").arg(name));
    // Every card of the row at the size that fits the longest name; the tooltip shows a name that still does not fit.
    const qreal room = kCardWidth - kNameMargin;
    // Just one of the two labels exists; the casts give both branches of the choice a common type.
    QWidget* label = _editable ? static_cast<QWidget*>(_editable) : static_cast<QWidget*>(_fixed);
    const int size = RowTextSize::fitting(label->font(), RowTextSize::outputNames(), room, int(kNameSize), 10);
    if (_editable) {
        _editable->setSelected(selected);
        _editable->setFontSize(size);
        _editable->setText(name);
        QFont font = _editable->font();
        font.setPixelSize(size);
        // The room is 72 - 14 = 58: a name wider than that at the chosen size goes into the card's
        // tooltip. FittedLabel sets its own tooltip, so the other branch needs no such step.
        _card->setToolTip(QFontMetricsF(font).horizontalAdvance(name) > room ? name : QString());
    } else {
        _fixed->setPixelSize(size);
        _fixed->setText(name);
    }
}

void OutputColumn::showShareSum(int sum)
{
    // The sum is in percent, and exactly 100 still fits, so the warning starts at 101.
    _headroom->setVisible(sum > 100);
    if (sum <= 100)
        return;
    // Inputs in phase add up: the peak rises by the sum's ratio to one input at full level.
    const double rise = 20.0 * std::log10(sum / 100.0);
    // A sum of 150 gives 20 * log10(1.5) = 3.52, shown as +3.5 dB; 200 gives +6.0 dB. The return
    // above also keeps zero away from the logarithm.
    const QString db = QString::number(rise, 'f', 1);
    _headroom->setText(QStringLiteral("⚠ +%1 dB").arg(db));
    const QString why =
        bilingual("The inputs routed here add up to %1 %: their peaks can be up to %2 dB louder than one input at full "
                  "level and may clip. Lower the shares so they add up to 100 % or less.",
                  "路由到此的输入合计 %1%：其峰值可能比单个满电平输入高出 %2 dB，可能削波。请降低比例，使合计不超过 100%。")
            .arg(sum)
            .arg(db);
    _headroom->setToolTip(why);
    _headroom->setAccessibleDescription(why);
}

bool OutputColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _card && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is in card coordinates: a press that slides off the card before the release
        // selects nothing.
        if (mouse->button() == Qt::LeftButton && _card->rect().contains(mouse->position().toPoint()))
            _select();
    }
    return QWidget::eventFilter(watched, event);
}

void OutputColumn::_select()
{
    // Copied for the same reason as onRenamed: the call may lead the owner to replace the callback
    // or delete this column.
    if (auto select = onSelect)
        select();
}

} // namespace korvell
