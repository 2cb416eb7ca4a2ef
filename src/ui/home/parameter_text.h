#pragma once

#include "core/history/history_step.h"
#include "core/store/parameter_id.h"

#include <QString>

namespace korvell {

// How a value of the store reads to the installer, in the active language:
// the undo and redo tooltips and the difference list of VERIFY.
class ParameterText {
public:
    ParameterText() = delete;

    // "gain of band 12", "volume", "route of high-level input 3".
    static QString name(const ParameterId& id);
    // The output by its display name ("Tweeter L"), or "" for a value that
    // belongs to no output.
    static QString output(const ParameterId& id);
    // "−3.00 dB", "1250 Hz", "inverted", "\"Door L\"".
    static QString value(const ParameterId& id, const ParameterValue& value);
    // "MODE 3"
    static QString mode(int index);
    // One step for a tooltip: "gain of band 12 on Tweeter L, −3.00 → −5.50 dB".
    static QString step(const HistoryStep& step);
};

} // namespace korvell
