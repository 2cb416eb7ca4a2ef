// The floor under the console's start-up: a Qt Widgets window of the console's
// size with one line of text, and nothing else, ending once it is first drawn
// as `korvell --quit-when-shown` does. Timed by bench_time_start_up beside it.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {

class QuitWhenExposed : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed())
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QuitWhenExposed quit;
    app.installEventFilter(&quit);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("KORVELL")));
    window.resize(1280, 600);
    window.show();
    return app.exec();
}
