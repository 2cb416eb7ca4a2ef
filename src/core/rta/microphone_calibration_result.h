#pragma once

#include "core/rta/microphone_calibration.h"

#include <string>
#include <utility>

namespace korvell {

// Outcome of reading a calibration file: the calibration, or the reason and the
// line (1-based; 0 when no single line is to blame).
struct MicrophoneCalibrationResult {
    bool ok = false;
    MicrophoneCalibration calibration;
    std::string error;
    int line = 0;

    explicit operator bool() const { return ok; }
    std::string message() const { return line > 0 ? "line " + std::to_string(line) + ": " + error : error; }
};

} // namespace korvell
