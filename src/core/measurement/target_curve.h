#pragma once

#include "core/measurement/measurement.h"
#include "core/measurement/measurement_parse_result.h"
#include "core/measurement/sampled_response.h"
#include "core/util/bounded_file_reader.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvell {

// The response an output is tuned towards. Built in: flat, and a car house
// curve with a bass rise (dB, and the corner frequency where half of it is
// reached) and a treble tilt (dB at 20 kHz, rising from 0 dB at 1 kHz). User
// targets are (frequency, dB) CSV files; between their points the level is
// interpolated over log frequency, beyond their ends it is held.
class TargetCurve {
  public:
    enum class Kind { Flat, House, User };

    static constexpr double kDefaultBassRiseDb = 6.0;
    static constexpr double kDefaultBassCornerHz = 80.0;
    static constexpr double kDefaultTrebleTiltDb = -3.0;
    // A user target may be as short as two points (a straight tilt).
    static constexpr int kMinimumUserPoints = 2;
    static constexpr BoundedFileReader::Format kFileFormat{"a target curve", 16 * 1024 * 1024};

    static TargetCurve flat();
    static TargetCurve house(double bassRiseDb = kDefaultBassRiseDb, double bassCornerHz = kDefaultBassCornerHz,
                             double trebleTiltDb = kDefaultTrebleTiltDb);
    // A user target from its points (strictly rising frequencies).
    static TargetCurve user(std::vector<double> frequencies, std::vector<double> levels);

    // Reads a user target CSV ("frequency,db" rows; header and comments allowed).
    static MeasurementParseResult parseCsv(std::string_view text, TargetCurve& target);
    // Reads (through BoundedFileReader, as kFileFormat) and parses the file at path.
    static MeasurementParseResult parseFile(const std::filesystem::path& path, TargetCurve& target);
    // The target as CSV: "frequency,db" then one row per point (user targets:
    // their points; built-in ones: sampled on the grid given).
    std::string toCsv(const std::vector<double>& grid) const;

    Kind kind() const { return _kind; }
    double bassRiseDb() const { return _bassRise; }
    double bassCornerHz() const { return _bassCorner; }
    double trebleTiltDb() const { return _trebleTilt; }

    // The level at one frequency, and on a whole grid.
    double level(double frequency) const;
    std::vector<double> levels(const std::vector<double>& grid) const;

    // The offset that, added to the target, makes its mean over [lowHz, highHz]
    // equal the measurement's mean there (points the measurement lacks are
    // skipped). Nothing when no measured point lies in the range.
    static std::optional<double> levelOffset(const std::vector<double>& target, const SampledResponse& measured,
                                             const std::vector<double>& grid, double lowHz, double highHz);

  private:
    Kind _kind = Kind::Flat;
    double _bassRise = 0.0;
    double _bassCorner = kDefaultBassCornerHz;
    double _trebleTilt = 0.0;
    std::vector<double> _frequencies;
    std::vector<double> _levels;
};

} // namespace korvell
