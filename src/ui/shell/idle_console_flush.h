#pragma once

#include <QObject>

namespace korvell {

// Writes out the console's held lines whenever the event loop of this thread is
// about to wait, having nothing left to do: a terminal or a log file is then at
// most one busy stretch behind, and a busy stretch such as a download pays no
// write per line.
class IdleConsoleFlush : public QObject {
    Q_OBJECT

public:
    explicit IdleConsoleFlush(QObject* parent = nullptr);
};

} // namespace korvell
