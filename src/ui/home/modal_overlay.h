#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvell {

// A modal dialog drawn inside the main window: a dim barrier over the whole
// window with the dialog's panel centred on it. The barrier takes every click
// and keeps the keyboard focus inside the panel. A dismissible dialog closes
// without a result when the barrier is clicked or Escape is pressed. A dialog
// that asks for confirmation takes Enter as its OK and Escape as its CANCEL
// (Enter on a focused button presses that button instead). When the dialog
// closes, the keyboard focus goes back to where it was when it opened.
//
// A dialog closes once: finish() hides it, releases what it holds (dispose:
// subscriptions, timers, scans) at once, tells onClosed the result and deletes
// itself later. Subclasses that hold more than RAII members call
// ensureDisposed() from their destructor.
class ModalOverlay : public QWidget {
    Q_OBJECT

public:
    using Result = std::optional<int>;

    ~ModalOverlay() override;

    // Covers the host window and shows the dialog.
    void open();
    void setDismissible(bool dismissible) { _dismissible = dismissible; }
    bool isDismissible() const { return _dismissible; }
    // Enter and Escape run these (a null action leaves the key as it was).
    void setConfirmKeys(std::function<void()> onEnter, std::function<void()> onEscape);
    void setOnClosed(std::function<void(Result)> onClosed) { _onClosed = std::move(onClosed); }
    // Closes with a result (nothing: dismissed without one). Later calls do nothing.
    void finish(Result result);
    bool isFinished() const { return _finished; }

    QWidget* panel() const { return _panel; }
    // The dialogs open over a window, oldest first.
    static QList<ModalOverlay*> openOverlays(QWidget* window);

protected:
    // host: any widget of the window to cover. The panel has a fixed size and a
    // title line; content goes into contentLayout().
    ModalOverlay(QWidget* host, const QSize& panelSize, const QString& title);

    QVBoxLayout* contentLayout() const { return _content; }
    QLabel* titleLabel() const { return _title; }
    void setPanelColor(const QColor& color);

    // Ends subscriptions, timers and the like; called once.
    virtual void dispose() {}
    void ensureDisposed();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cover();
    bool isTopmost() const;

    QWidget* _host = nullptr;
    QWidget* _panel = nullptr;
    QLabel* _title = nullptr;
    QVBoxLayout* _content = nullptr;
    QColor _panelColor;
    bool _dismissible = false;
    bool _finished = false;
    bool _disposed = false;
    std::function<void(Result)> _onClosed;
    std::function<void()> _onEnter;
    std::function<void()> _onEscape;
    QPointer<QWidget> _focusBefore;
};

} // namespace korvell
