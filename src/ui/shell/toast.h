#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QTimer;

namespace korvell {

// A short text notice centred over the window on a near-black rounded box,
// faded in and out. One overlay is installed around the application root;
// Toast::showText finds it from anywhere.
class Toast : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 250;
    static constexpr int kDefaultDurationMs = 2300;

    // An overlay over parent, covering it; the newest one becomes the installed overlay.
    explicit Toast(QWidget* parent);
    ~Toast() override;

    // Shows text on the installed overlay; without one, the text is only remembered.
    static void showText(const QString& text, int durationMs = kDefaultDurationMs);
    // The most recent toast text (what the user was last told), for tests.
    static QString lastText();
    static void clearLastText();

    void showMessage(const QString& text, int durationMs = kDefaultDurationMs);
    QString currentText() const;
    bool isShowing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToParent();
    void fadeTo(qreal opacity);

    QLabel* _label = nullptr;
    QTimer* _hideTimer = nullptr;
    QPropertyAnimation* _fade = nullptr;
    QRect _box;
    static inline QPointer<Toast> _installed;
    static inline QString _lastText;
};

} // namespace korvell
