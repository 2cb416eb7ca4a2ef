/*
 * Uses a single QLineEdit both as the label and as the editor, with an event filter on it that
 * drives the changes of state. startEditing and stopEditing flip _editing, and applyLook then
 * brings the editor's read-only flag, focus policy, cursor and colours in line with it. Enter
 * commits indirectly: it clears the focus, and the resulting FocusOut calls stopEditing(true).
 * _ownerText holds the owner's latest name for a cancelled edit.
 */
#include "ui/widgets/editable_label.h"

#include "ui/widgets/utf8_byte_limit_validator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace korvell {

namespace {
constexpr qreal kOutlineRadius = 15;
constexpr int kOutlineMargin = 1;

} // namespace

EditableLabel::EditableLabel(const QString& text, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    _editor = new QLineEdit(this);
    _editor->setFrame(false);
    _editor->setAlignment(Qt::AlignCenter);
    _editor->setValidator(new Utf8ByteLimitValidator(kMaxBytes, _editor));
    _editor->setContextMenuPolicy(Qt::NoContextMenu);
    _editor->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kOutlineMargin + 1, kOutlineMargin, kOutlineMargin + 1, kOutlineMargin);
    layout->addWidget(_editor);
    applyLook();
    setText(text);
}

EditableLabel::~EditableLabel()
{
    cancelTapTimer();
    // The editor is a child and is deleted later, by the QWidget destructor; without the filter
    // its last events no longer reach this label.
    _editor->removeEventFilter(this);
}

void EditableLabel::setText(const QString& text)
{
    // Stored even when the visible text is kept below, so that a cancel brings back the newest
    // name.
    _ownerText = text;
    // A redraw while the user types keeps what was typed: only an explicit
    // cancel (Escape, a second double tap) drops it.
    if (_editing && _editor->isModified())
        return;
    _editor->setText(text);
    if (_editing)
        _editor->selectAll();
    else
        _editor->setCursorPosition(0);
}

QString EditableLabel::text() const { return _editor->text(); }

void EditableLabel::setFontSize(qreal pixelSize)
{
    QFont f = _editor->font();
    // QFont needs a pixel size above zero; 0.4 would round to 0 and becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    _editor->setFont(f);
    updateGeometry();
}

void EditableLabel::setColor(const QColor& color)
{
    _color = color.isValid() ? color : QColor(Qt::black);
    applyLook();
}

QSize EditableLabel::sizeHint() const
{
    const QFontMetrics metrics(_editor->font());
    // A text 50 pixels wide asks for 74, while one of 20 gets the minimum of 60.
    return {qMax(60, metrics.horizontalAdvance(_editor->text()) + 24), metrics.height() + 8};
}

void EditableLabel::applyLook()
{
    _editor->setReadOnly(!_editing);
    _editor->setFocusPolicy(_editing ? Qt::StrongFocus : Qt::NoFocus);
    _editor->setCursor(_editing ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QPalette colours = _editor->palette();
    colours.setColor(QPalette::Base, _editing ? QColor(Qt::black) : QColor(Qt::transparent));
    // The editing background is black, so black text turns white for as long as editing lasts;
    // other colours stay.
    colours.setColor(QPalette::Text, _editing && _color == QColor(Qt::black) ? QColor(Qt::white) : _color);
    _editor->setPalette(colours);
    _editor->setAutoFillBackground(false);
    update();
}

void EditableLabel::startEditing()
{
    _editing = true;
    // From here on isModified() means typed in this session, which setText relies on.
    _editor->setModified(false);
    applyLook();
    _editor->setFocus(Qt::OtherFocusReason);
    _editor->selectAll();
}

void EditableLabel::stopEditing(bool commit)
{
    if (!_editing)
        return;
    // Cleared before clearFocus() below, whose FocusOut arrives at once in eventFilter and would
    // commit again, even after a cancel, if this were still true.
    _editing = false;
    const QString typed = _editor->text();
    if (!commit)
        _editor->setText(_ownerText);
    applyLook(); // read-only first, so that the focus loss below commits nothing
    if (_editor->hasFocus())
        _editor->clearFocus();
    _editor->deselect();
    _editor->setCursorPosition(0);
    // The owner is told last, when the label is back to showing, so a setText from inside the
    // callback is not held off by the modified check.
    if (commit) {
        if (auto onSubmitted = _onSubmitted)
            onSubmitted(typed);
    }
}

void EditableLabel::cancelTapTimer()
{
    if (_tapTimer != Scheduler::kNoTimer) {
        Scheduler::current().cancel(_tapTimer);
        _tapTimer = Scheduler::kNoTimer;
    }
}

bool EditableLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _editor)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        cancelTapTimer();
        // A double tap arrives as press, release, double click, release. The last release must not
        // count as a new single tap.
        _swallowRelease = true;
        if (_editing)
            stopEditing(false);
        else
            startEditing();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // While showing, the text is not selectable.
        return !_editing;
    case QEvent::MouseButtonRelease:
        // The flag is cleared in either state. While editing, the release goes on to the line
        // edit; otherwise it is consumed here.
        if (std::exchange(_swallowRelease, false) || _editing)
            return _editing ? false : true;
        if (_onSelect && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            cancelTapTimer();
            const auto interval = std::chrono::milliseconds(QApplication::doubleClickInterval());
            QPointer<EditableLabel> self = this;
            // The select waits for the double-click interval, and a double click in that time
            // cancels it. The label may be destroyed meanwhile, hence the QPointer.
            _tapTimer = Scheduler::current().startTimer(interval, [self] {
                if (!self)
                    return;
                // The timer has fired, so its id is dropped before the callback runs and cannot be
                // cancelled later by mistake.
                self->_tapTimer = Scheduler::kNoTimer;
                // Checked again on firing, since editing may have begun or the callback been
                // removed during the wait.
                if (!self->_editing && self->_onSelect)
                    self->_onSelect(!self->_selected);
            });
        }
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (_editing && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            _editor->clearFocus(); // the focus loss commits
            return true;
        }
        if (_editing && key == Qt::Key_Escape) {
            stopEditing(false);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (!_editing) {
            // The showing label never keeps the focus.
            _editor->clearFocus();
            return true;
        }
        _editor->selectAll();
        update();
        break;
    case QEvent::FocusOut:
        update();
        // After Escape or a double tap _editing is already false here, so nothing is reported.
        if (_editing)
            stopEditing(true);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void EditableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height is the limit for low labels: 20 pixels high leaves an outline of 19 and a
    // radius of 9.5.
    const qreal radius = qMin(kOutlineRadius, outline.height() / 2);
    if (_editing) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(outline, radius, radius);
    }
    // The focus belongs to the child editor, so the update() calls in the focus cases of
    // eventFilter are what redraw this outline.
    if (_editor->hasFocus()) {
        painter.setPen(QPen(Qt::red, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, radius, radius);
    }
}

} // namespace korvell
