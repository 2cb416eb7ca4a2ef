#pragma once

#include <QString>

class QWidget;

namespace korvell {

// SAVE: writes the console's values (every mode, names and the working set)
// into a preset file the installer chooses. The home screen's SAVE and the
// factory restore's "save first" both run it.
class PresetSaver {
public:
    static constexpr char kExtension[] = "tuner";

    PresetSaver() = delete;

    // Asks for the file, offering the DSP's model, the mode and the date as
    // its name; writes it and says in a toast what was done or why not.
    // True when the file was written.
    static bool save(QWidget* parent);
    // The path written: ".tuner" is appended unless the chosen path already
    // ends with it (in any case).
    static QString savePath(const QString& chosen);
};

} // namespace korvell
