#pragma once

#include "core/measurement/measurement.h"
#include "core/util/bounded_file_reader.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace korvell {

struct MicrophoneCalibrationResult;

// A measurement microphone's calibration: its deviation from flat over
// frequency (as the maker measured it) and the optional sensitivity factor of
// the "Sens Factor" line. Both are taken off what the microphone hears, so a
// microphone that reads 2 dB high at 10 kHz shows 2 dB less there.
class MicrophoneCalibration {
  public:
    static constexpr int kMinimumPoints = 2;
    // No microphone is off by more than this, at a frequency or in its
    // sensitivity; larger numbers are a wrong file (and would overflow the sums).
    static constexpr double kMaxDeviationDb = 100.0;
    // A calibration file holds a few hundred lines.
    static constexpr BoundedFileReader::Format kFileFormat{"a microphone calibration", 4 * 1024 * 1024};

    MicrophoneCalibration() = default;
    MicrophoneCalibration(Measurement response, double sensitivityDb);

    // Text: frequency, dB[, phase] per line, separated by spaces, tabs, commas
    // or semicolons; comments start with '*', '#' or ';'; one line anywhere
    // may read "Sens Factor =-0.7dB" (quoted or not, more text may follow).
    // UTF-8, or UTF-16 with its byte-order mark.
    static MicrophoneCalibrationResult parse(std::string_view text);
    // Reads (through BoundedFileReader, as kFileFormat) and parses the file at path.
    static MicrophoneCalibrationResult parseFile(const std::filesystem::path& path);

    bool empty() const { return response_.size() == 0 && sensitivityDb_ == 0.0; }
    double sensitivityDb() const { return sensitivityDb_; }
    const Measurement& response() const { return response_; }
    // The dB to take off at frequency: the response interpolated over log
    // frequency (held at its ends outside the calibrated range) plus the
    // sensitivity factor.
    double correctionAt(double frequency) const;

  private:
    Measurement response_;
    double sensitivityDb_ = 0.0;
};

} // namespace korvell
