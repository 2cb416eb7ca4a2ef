/*
 * Builds the window's top bar and keeps it in step with state held elsewhere. A History listener
 * refreshes undo and redo, a Device listener refreshes the verify button and the offline note, and
 * an event filter on the top-level window refreshes the maximise button. The buttons only trigger
 * actions; their looks change when the matching notification comes back. The mouse handlers share
 * the press flags and positions to tell a click, a window move and a double-click apart.
 */
#include "ui/home/header_bar.h"

#include "core/history/history.h"
#include "core/models/device.h"
#include "core/models/history_replay.h"
#include "core/session/parameter_view.h"
#include "ui/home/connection_area.h"
#include "ui/home/logo_mark.h"
#include "ui/home/offline_guard.h"
#include "ui/home/parameter_text.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace korvell {

namespace {
// Material Icons "undo" and "redo".
constexpr char16_t kUndoGlyph = 0xe166;
constexpr char16_t kRedoGlyph = 0xe15a;
const QColor kActiveGlyph(0xE6, 0xE7, 0xEB);
const QColor kInactiveGlyph(0x55, 0x57, 0x5E);
} // namespace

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
        // windowHandle() is null until the top-level widget has a native window, so a press before
        // that does nothing.
        if (main && main->windowHandle())
            main->close();
    });

    const QColor windowGlyph(0x9A, 0x9C, 0xA3);
    _minimize = new IconButton(MaterialIcons::kMinimize, 18, windowGlyph, this);
    _minimize->setObjectName(QStringLiteral("minimizeButton"));
    _minimize->setFixedSize(20, 20);
    _minimize->setToolTip(bilingual("Minimise", "最小化"));
    _minimize->setAccessibleName(bilingual("Minimise", "最小化"));
    _minimize->setOnPressed([this] { window()->showMinimized(); });
    _maximize = new IconButton(MaterialIcons::kCropSquare, 17, windowGlyph, this);
    _maximize->setObjectName(QStringLiteral("maximizeButton"));
    _maximize->setFixedSize(20, 20);
    _maximize->setOnPressed([this] { _toggleMaximized(); });
    _close->setAccessibleName(bilingual("Close", "关闭"));

    _undo = new IconButton(kUndoGlyph, 22, kInactiveGlyph, this);
    _undo->setObjectName(QStringLiteral("undoButton"));
    _undo->setAccessibleName(bilingual("Undo", "撤销"));
    _undo->setFixedSize(28, 28);
    // Nothing is redrawn here: the colour and tooltip follow from the History listener set up
    // below.
    _undo->setOnPressed([] { HistoryReplay::undo(); });
    _redo = new IconButton(kRedoGlyph, 22, kInactiveGlyph, this);
    _redo->setObjectName(QStringLiteral("redoButton"));
    _redo->setAccessibleName(bilingual("Redo", "重做"));
    _redo->setFixedSize(28, 28);
    _redo->setOnPressed([] { HistoryReplay::redo(); });
    _verify = new ClickButton(bilingual("VERIFY", "核对"), this);
    _verify->setObjectName(QStringLiteral("verifyButton"));
    _verify->setAccessibleName(bilingual("Verify with device", "与设备核对"));
    _verify->setToolTip(bilingual("Read the device's settings again and compare them with the console's",
                                  "重新读取设备参数并与控制台的参数比较"));
    _verify->setFixedHeight(30);
    _offline = new QLabel(OfflineGuard::bannerText(), this);
    _offline->setObjectName(QStringLiteral("offlineBanner"));
    _offline->setAccessibleName(OfflineGuard::bannerText());
    _offline->setStyleSheet(QStringLiteral("QLabel { color: #EFAA18; background: rgba(239, 170, 24, 28);"
                                           " border: 1px solid rgba(239, 170, 24, 110); border-radius: 12px;"
                                           " padding: 3px 12px; font-size: 13px; }"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 14, 0);
    layout->setSpacing(0);
    layout->addWidget(_logo, 0, Qt::AlignVCenter);
    layout->addSpacing(28);
    layout->addWidget(_undo, 0, Qt::AlignVCenter);
    layout->addSpacing(6);
    layout->addWidget(_redo, 0, Qt::AlignVCenter);
    layout->addSpacing(18);
    layout->addWidget(_verify, 0, Qt::AlignVCenter);
    // This stretch and the one after the note are equal, so the note floats midway between the
    // left and right groups. When it is hidden the stretches still push the right group to the
    // edge.
    layout->addStretch(1);
    layout->addWidget(_offline, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(_connection, 0, Qt::AlignVCenter);
    layout->addSpacing(24);
    layout->addWidget(_minimize, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(_maximize, 0, Qt::AlignVCenter);
    layout->addSpacing(10);
    layout->addWidget(_close, 0, Qt::AlignVCenter);

    // The listeners report later changes only, so the four _show calls at the end set the initial
    // state. They need the widgets created above.
    _historyListener = History::instance().addListener([this] { _showHistory(); });
    _deviceListener = Device::instance().addListener([this] {
        _showVerify();
        _showOffline();
    });
    _showHistory();
    _showVerify();
    _showOffline();
    _showWindowState();
}

void HeaderBar::setOnVerify(std::function<void()> onVerify)
{
    // Applied at once, because no Device notification may follow. If a download is running, the
    // action is only stored here and reaches the button on a later notification.
    _onVerify = std::move(onVerify);
    _showVerify();
}

void HeaderBar::_showHistory()
{
    // A null step means there is nothing to undo or redo. That changes only the glyph's colour and
    // the tooltip; the button is not disabled, so a press still reaches HistoryReplay.
    const HistoryStep* undo = History::nextUndo();
    const HistoryStep* redo = History::nextRedo();
    _undo->setColor(undo ? kActiveGlyph : kInactiveGlyph);
    _redo->setColor(redo ? kActiveGlyph : kInactiveGlyph);
    _undo->setToolTip(undo ? bilingual("Undo: ", "撤销：") + ParameterText::step(*undo) + bilingual(" (Ctrl+Z)", "（Ctrl+Z）")
                           : bilingual("Nothing to undo", "没有可撤销的操作"));
    _redo->setToolTip(redo ? bilingual("Redo: ", "重做：") + ParameterText::step(*redo) + bilingual(" (Ctrl+Y)", "（Ctrl+Y）")
                           : bilingual("Nothing to redo", "没有可重做的操作"));
}

void HeaderBar::_showVerify()
{
    // Like WRITE and IMPORT it is pressed offline to learn why it cannot run;
    // during the download it waits for it without its action.
    const bool downloading = ParameterView::connected() && !ParameterView::downloaded();
    // Not connected gives the action, connected but not downloaded gives an empty one, connected
    // and downloaded gives the action again.
    _verify->setOnPressed(downloading ? nullptr : _onVerify);
}

void HeaderBar::_showOffline()
{
    // Offline the console is still a full editor; the note says where the edits go.
    _offline->setVisible(!ParameterView::connected());
}

void HeaderBar::_showWindowState()
{
    // Read from the window each time rather than kept in a member, so it can't drift from the real
    // state. The glyph shows what a press will do, not the current state.
    const bool maximized = window()->isMaximized();
    _maximize->setGlyph(maximized ? MaterialIcons::kFilterNone : MaterialIcons::kCropSquare);
    const QString text = maximized ? bilingual("Restore size", "还原") : bilingual("Maximise", "最大化");
    _maximize->setToolTip(text);
    _maximize->setAccessibleName(text);
}

void HeaderBar::_toggleMaximized()
{
    // The button's glyph isn't touched here; the resulting WindowStateChange event updates it
    // through eventFilter.
    QWidget* main = window();
    if (main->isMaximized())
        main->showNormal();
    else
        main->showMaximized();
}

void HeaderBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(0x15, 0x16, 0x1B));
}

void HeaderBar::mousePressEvent(QMouseEvent* event)
{
    // Other buttons go to QWidget, whose default handler ignores the press so that it can reach
    // the parent.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The move starts once the pointer travels, so a double-click stays a double-click.
    _pressed = true;
    _dragging = false;
    _pressPosition = event->globalPosition().toPoint();
    // The distance from the frame's top-left corner to the pointer, kept constant while dragging.
    // Pressed at (500, 320) with the frame at (400, 300) it is (100, 20); a pointer at (560, 350)
    // then puts the window at (460, 330). The frame's corner is used because move() positions the
    // frame too.
    _grabOffset = _pressPosition - window()->frameGeometry().topLeft();
    event->accept();
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event)
{
    // _pressed is false when the press did not start on the bar, or when the window system has
    // already taken over the move.
    if (!_pressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint global = event->globalPosition().toPoint();
    if (!_dragging) {
        // manhattanLength() is |dx| + |dy|. With a drag distance of 10, a travel of (4, 5) makes 9
        // and waits, while (6, 4) makes 10 and starts the move.
        if ((global - _pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        QWidget* main = window();
        if (main->isMaximized())
            return; // a maximised window stays put; double-click gives it its normal size
        // Let the window system move the window where it can (it knows about
        // screens, snapping and Wayland); otherwise follow the pointer ourselves.
        QWindow* handle = main->windowHandle();
        // Once the system accepts the move, clearing _pressed keeps later move events from moving
        // the window a second time. A null handle or a refusal falls through to the manual move.
        if (handle && handle->startSystemMove()) {
            _pressed = false;
            return;
        }
        _dragging = true;
    }
    window()->move(global - _grabOffset);
}

void HeaderBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The button isn't checked, so releasing any of them ends the gesture.
    _pressed = false;
    _dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void HeaderBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt sends the double-click in place of the second press. With _pressed false, moving the
    // pointer while the button is still held doesn't drag the window that has just changed size.
    _pressed = false;
    _toggleMaximized();
    event->accept();
}

void HeaderBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The bar learns of the window's maximised state from the window it is shown in.
    window()->removeEventFilter(this);
    // showEvent can run many times; removing the filter first leaves a single registration. The
    // refresh after it picks up a state that changed before the filter was in place.
    window()->installEventFilter(this);
    _showWindowState();
}

bool HeaderBar::eventFilter(QObject* watched, QEvent* event)
{
    // Catches every change of state, whether it came from the button, a double-click or the window
    // system. The event is only observed: it goes on to the base class, so the window still
    // handles it.
    if (watched == window() && event->type() == QEvent::WindowStateChange)
        _showWindowState();
    return QWidget::eventFilter(watched, event);
}

} // namespace korvell
