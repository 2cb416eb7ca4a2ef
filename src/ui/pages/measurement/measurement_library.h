#pragma once

#include "core/measurement/measurement.h"
#include "core/measurement/sampled_response.h"
#include "core/measurement/target_curve.h"
#include "core/store/limits.h"
#include "core/util/state_notifier.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace korvell {

// The measurements the installer imported, one per output, with what goes with
// them: each speaker's distance to the listening seat, the smoothing they are
// shown and fitted on, and the target they are tuned towards. Everything is
// kept in a folder of the user's data (QStandardPaths::AppDataLocation) and
// read again at the next start: an index (measurements.json) and one FRD-like
// file per measurement, written whole (QSaveFile) before the index names it,
// so a failed import or a crash leaves the previous state intact.
class MeasurementLibrary : public StateNotifier<MeasurementLibrary> {
    friend class StateNotifier<MeasurementLibrary>;

public:
    static constexpr char kIndexName[] = "measurements.json";
    static constexpr double kDefaultLevelLowHz = 200.0;
    static constexpr double kDefaultLevelHighHz = 2000.0;

    struct Entry {
        QString name; // the imported file's name, as the installer knows it
        QString file; // the stored copy, within the folder
        Measurement measurement;
        SampledResponse sampled; // on the curve grid, smoothed as chosen
        // Where the last applied fit put the target: dB added to
        // targetLevels(output). Nothing until a fit is applied; a new
        // measurement, target or alignment forgets it.
        std::optional<double> fitLevelDb;
    };

    // Reads the library kept in folder (the user's data folder when empty),
    // forgetting what was open. Stored files that can no longer be read are
    // left out and listed by loadProblems(). Notifies.
    static void open(const QString& folder = {});
    // Opens the user's data folder unless a library is open already.
    static void ensureOpen();
    static QString defaultFolder();

    const QString& folder() const { return _folder; }
    const Entry* entry(int output) const;
    bool hasMeasurement(int output) const { return entry(output) != nullptr; }
    std::optional<double> distance(int output) const;
    const std::array<std::optional<double>, kOutputCount>& distances() const { return _distances; }
    int smoothing() const { return _smoothing; }
    const TargetCurve& target() const { return _target; }
    bool levelAligned() const { return _levelAligned; }
    double levelLowHz() const { return _levelLowHz; }
    double levelHighHz() const { return _levelHighHz; }
    const QStringList& loadProblems() const { return _loadProblems; }

    // The target on the curve grid for output: moved to the measurement's
    // level over the chosen range when level alignment is on and the output
    // has a measurement there.
    std::vector<double> targetLevels(int output) const;
    // The target as the screens draw it for output: targetLevels(output) at
    // the level of the last fit applied to it, where its prediction lies.
    std::vector<double> drawnTargetLevels(int output) const;

    // Reads the file at path as output's measurement and keeps it, replacing
    // the output's earlier one. Returns the reason when the file cannot be read
    // or kept (the parser's message naming the line); nothing changes then.
    static std::optional<QString> importFile(int output, const QString& path);
    // Keeps measurement (rising frequencies, at least as many points as a
    // file needs) as output's, under name, replacing the earlier one; the
    // reason when it cannot be kept, and nothing changes then.
    static std::optional<QString> store(int output, const QString& name, Measurement measurement);
    // Forgets output's measurement and deletes its stored copy; its distance stays.
    static bool remove(int output);
    // A distance in cm (nothing: none); refused (false) outside 0 … 2000 cm.
    static bool setDistance(int output, std::optional<double> centimetres);
    // Remembers where an applied fit put output's target (see Entry); false
    // when output has no measurement or the level is not a number.
    static bool setFitLevel(int output, double levelDb);
    // One of FractionalOctaveSmoother::kFractions; anything else is refused.
    static bool setSmoothing(int fraction);
    static void setTarget(const TargetCurve& target);
    static void setLevelAlignment(bool aligned, double lowHz, double highHz);

private:
    MeasurementLibrary() = default;

    void _resample(Entry& entry) const;
    void _forgetFitLevels();
    bool _saveIndex() const;
    void _load();

    QString _folder;
    std::array<std::optional<Entry>, kOutputCount> _entries{};
    std::array<std::optional<double>, kOutputCount> _distances{};
    int _smoothing = 6;
    TargetCurve _target = TargetCurve::flat();
    bool _levelAligned = true;
    double _levelLowHz = kDefaultLevelLowHz;
    double _levelHighHz = kDefaultLevelHighHz;
    QStringList _loadProblems;
};

} // namespace korvell
