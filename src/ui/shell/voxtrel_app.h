#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

namespace korvell {

// The application root: title, theme and language. It watches LocaleSetting and
// rebuilds its home screen whenever the language changes, so every screen shows
// its texts in the new language at once. The language is remembered across runs
// (LanguageMemory); the system's decides only on the first start.
class VoxtrelApp : public QWidget {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "KORVELL";

    explicit VoxtrelApp(QWidget* parent = nullptr);

    QWidget* home() const { return _home; }
    // Applies the chosen language (or the system's), with Qt's own texts, and
    // builds the home screen anew.
    void rebuild();
    // The system's language code ("zh", "en", ...).
    static QString systemLanguage();

private:
    ListenerHandle _localeListener;
    QWidget* _home = nullptr;
};

} // namespace korvell
