#pragma once

#include <QObject>

namespace korvell {

// Ends the program as soon as any of its windows is first exposed on the
// screen: `korvell --quit-when-shown` times the start-up from outside (with
// /usr/bin/time or perf stat) as the user sees it, up to the drawn window,
// and nothing after it.
class QuitWhenShown : public QObject {
    Q_OBJECT

  public:
    explicit QuitWhenShown(QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool _quitting = false;
};

} // namespace korvell
