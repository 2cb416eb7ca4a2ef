#pragma once

#include <QString>

class QWidget;

namespace korvell {

// Small helpers the measurement screens share: output names as the console
// shows them, and the texts of the reader and filter-list messages in the
// interface's language (the core writes them in English).
class MeasurementScreenText {
public:
    MeasurementScreenText() = delete;

    static QString outputName(int output);
    // A message of the measurement reader, the target reader or the filter
    // list, in the interface's language.
    static QString translate(const QString& english);
};

} // namespace korvell
