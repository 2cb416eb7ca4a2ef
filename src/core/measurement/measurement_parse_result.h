#pragma once

#include "core/measurement/measurement.h"

#include <string>
#include <utility>

namespace korvell {

// Outcome of reading a measurement file: the whole measurement, or the reason
// and the line (1-based; 0 when no single line is to blame) that stopped it.
// A failed read carries no points, so nothing is ever half-imported.
struct MeasurementParseResult {
    bool ok = false;
    Measurement measurement;
    std::string error;
    int line = 0;

    static MeasurementParseResult success(Measurement measurement) { return {true, std::move(measurement), {}, 0}; }
    static MeasurementParseResult failure(int line, std::string reason)
    {
        return {false, {}, std::move(reason), line};
    }

    explicit operator bool() const { return ok; }
    // "line 12: frequencies must rise" or the reason alone.
    std::string message() const { return line > 0 ? "line " + std::to_string(line) + ": " + error : error; }
};

} // namespace korvell
