// Feeds arbitrary text to the microphone calibration reader. An accepted file
// must hold enough points at rising, positive, finite frequencies with finite
// levels, and its correction must be finite at every frequency the analyser
// shows; a refused one must say why and carry nothing.

#include "core/rta/microphone_calibration.h"
#include "core/rta/microphone_calibration_result.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace korvell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const MicrophoneCalibrationResult read = MicrophoneCalibration::parse(text);
    if (!read) {
        if (read.error.empty() || read.line < 0 || !read.calibration.empty())
            __builtin_trap();
        return 0;
    }
    const MicrophoneCalibration& calibration = read.calibration;
    const Measurement& response = calibration.response();
    if (response.size() < static_cast<std::size_t>(MicrophoneCalibration::kMinimumPoints) ||
        response.levels.size() != response.size() || response.hasPhase())
        __builtin_trap();
    if (!std::isfinite(calibration.sensitivityDb()))
        __builtin_trap();
    for (std::size_t i = 0; i < response.size(); ++i) {
        const double f = response.frequencies[i];
        if (!std::isfinite(f) || f <= 0.0 || !std::isfinite(response.levels[i]))
            __builtin_trap();
        if (i > 0 && f <= response.frequencies[i - 1])
            __builtin_trap();
    }
    // The analyser asks between a few hertz and half the highest rate, and at
    // the points themselves.
    for (double f = 1.0; f < 200000.0; f *= 1.05)
        if (!std::isfinite(calibration.correctionAt(f)))
            __builtin_trap();
    for (const double f : response.frequencies)
        if (!std::isfinite(calibration.correctionAt(f)))
            __builtin_trap();
    return 0;
}
