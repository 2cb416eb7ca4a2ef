#pragma once

#include <QString>

namespace korvell {

// The file names the save dialogs offer: what the file holds and the day it
// was saved, so a folder of saves reads and sorts without opening a file.
// Characters that a file name cannot hold on any of the console's systems
// become "-".
class SuggestedFileName {
public:
    SuggestedFileName() = delete;

    // The console's values: "<DSP model> MODE <n> <yyyy-mm-dd>", "KORVELL"
    // for the model while no DSP has said its model.
    static QString forPreset();
    // "<subject> <yyyy-mm-dd>".
    static QString dated(const QString& subject);
};

} // namespace korvell
