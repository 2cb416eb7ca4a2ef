#pragma once

#include <QWidget>

namespace korvell {

class Toast;
class VoxtrelApp;

// The frameless desktop window: the application root with the toast overlay
// around it. It opens centred at 1280 x 600 and cannot be made smaller.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 1280;
    static constexpr int kMinimumHeight = 600;

    explicit MainWindow(QWidget* parent = nullptr);

    VoxtrelApp* app() const { return _app; }
    Toast* toast() const { return _toast; }

    // The window set-up: minimum size, size, centred on its screen, shown. Runs once.
    void setUpAndShow();

private:
    VoxtrelApp* _app = nullptr;
    Toast* _toast = nullptr;
    bool _setUp = false;
};

} // namespace korvell
