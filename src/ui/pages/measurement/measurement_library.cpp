/*
 * Keeps one measurement per output, the listening distances, the smoothing and the target, and
 * stores them in a folder as one curve file per measurement plus a JSON index. open() resets the
 * single instance to its defaults and loads the index over them; the setters change the state,
 * save the index and notify the listeners. Curves are kept as measured and also smoothed on the
 * common frequency grid, from which the target levels are placed. Curve files and index are
 * written in an order that keeps every file the stored index names in place.
 */
#include "ui/pages/measurement/measurement_library.h"

#include "core/measurement/curve_grid.h"
#include "core/measurement/fractional_octave_smoother.h"
#include "core/measurement/frd_writer.h"
#include "core/measurement/measurement_check.h"
#include "core/measurement/measurement_parser.h"
#include "core/measurement/measurement_resampler.h"
#include "core/measurement/time_alignment.h"
#include "core/util/bounded_file_reader.h"
#include "core/util/console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {

// The library's index holds a few numbers per output and a user target.
constexpr BoundedFileReader::Format kIndexFormat{"a measurement library index", 16 * 1024 * 1024};
constexpr int kIndexVersion = 1;

// Goes through UTF-16, so a path with Chinese characters does not depend on the platform's narrow
// encoding.
std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// Guards the per-output arrays: callers and the index file may supply any number, and each is
// checked here before it becomes an index.
bool validOutput(int output) { return output >= 0 && output < kOutputCount; }

// QSaveFile writes to a temporary file and puts it in place on commit(). Until then an earlier
// file of that name stays whole, and a failure leaves it untouched.
bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // write() returns -1 on an error and may return less than was asked for; either way the
    // temporary file is dropped.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Both ends are allowed, 0 cm included. Used for values from the user and from the index alike.
bool validDistance(double cm) { return std::isfinite(cm) && cm >= 0.0 && cm <= TimeAlignment::kMaxDistanceCm; }

// A fit's level is a measured level less a target's: far beyond any speaker's
// SPL it can only be a damaged index.
bool validFitLevel(double db) { return std::isfinite(db) && std::abs(db) <= 200.0; }

} // namespace

QString MeasurementLibrary::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/measurements");
}

// Everything is set back before _load(), which overwrites only what it finds valid in the index.
// Without the reset, a missing or damaged index would leave the values of the library opened
// before.
void MeasurementLibrary::open(const QString& folder)
{
    MeasurementLibrary& library = instance();
    // An empty argument means the default folder. ensureOpen() takes an empty _folder as the sign
    // that nothing has been opened yet.
    library._folder = folder.isEmpty() ? defaultFolder() : folder;
    library._entries = {};
    library._distances = {};
    library._smoothing = 6;
    library._target = TargetCurve::flat();
    library._levelAligned = true;
    library._levelLowHz = kDefaultLevelLowHz;
    library._levelHighHz = kDefaultLevelHighHz;
    library._loadProblems.clear();
    library._load();
    notify();
}

void MeasurementLibrary::ensureOpen()
{
    if (instance()._folder.isEmpty())
        open();
}

// The pointer leads into the library's own storage. Do not keep it across store(), remove() or
// open(), which replace or clear the entry; null means a bad output number or no measurement.
const MeasurementLibrary::Entry* MeasurementLibrary::entry(int output) const
{
    if (!validOutput(output))
        return nullptr;
    const auto& stored = _entries[static_cast<std::size_t>(output)];
    return stored ? &*stored : nullptr;
}

std::optional<double> MeasurementLibrary::distance(int output) const
{
    return validOutput(output) ? _distances[static_cast<std::size_t>(output)] : std::nullopt;
}

// Gives the target on the common grid, moved to the height of the output's measurement when level
// alignment is on.
std::vector<double> MeasurementLibrary::targetLevels(int output) const
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    std::vector<double> levels = _target.levels(grid);
    const Entry* measured = entry(output);
    // Without alignment or a measurement there is nothing to place the target against, so its own
    // levels are returned.
    if (!_levelAligned || !measured)
        return levels;
    // One offset is added to every point, so the target keeps its shape: with an offset of 82 dB,
    // points at 0 and 6 dB become 82 and 88. If no offset can be found for the range, the levels
    // stay as they are.
    if (const auto offset = TargetCurve::levelOffset(levels, measured->sampled, grid, _levelLowHz, _levelHighHz))
        for (double& level : levels)
            level += *offset;
    return levels;
}

// Adds the level of the stored fit on top of targetLevels(). A point at 82 dB with a fit level of
// -3 dB is drawn at 79 dB; without a fit level both methods return the same.
std::vector<double> MeasurementLibrary::drawnTargetLevels(int output) const
{
    std::vector<double> levels = targetLevels(output);
    if (const Entry* measured = entry(output); measured && measured->fitLevelDb)
        for (double& level : levels)
            level += *measured->fitLevelDb;
    return levels;
}

// Returns nothing on success and the reason as text on failure, as store() does.
std::optional<QString> MeasurementLibrary::importFile(int output, const QString& path)
{
    if (!validOutput(output))
        return QStringLiteral("there is no output %1").arg(output + 1);
    MeasurementParseResult parsed = MeasurementParser::parseFile(toPath(path));
    if (!parsed)
        return QString::fromStdString(parsed.message());
    // The entry gets the file's name without its folder. store() checks the measurement again and
    // does all the writing, so only its success is logged below.
    const std::optional<QString> refused = store(output, QFileInfo(path).fileName(), std::move(parsed.measurement));
    if (!refused)
        consoleLine("measurement of output " + std::to_string(output + 1) + " imported from " + path.toStdString());
    return refused;
}

// Either the new measurement is on disk and in memory, or the output keeps what it had. The order
// is curve file, index, then removal of the old file.
std::optional<QString> MeasurementLibrary::store(int output, const QString& name, Measurement measurement)
{
    if (!validOutput(output))
        return QStringLiteral("there is no output %1").arg(output + 1);
    // What a file would have to be: the same rules for every source.
    if (const std::optional<std::string> problem = MeasurementCheck::problem(measurement))
        return QString::fromStdString(*problem);

    MeasurementLibrary& library = instance();
    if (!QDir().mkpath(library._folder))
        return QStringLiteral("cannot create the folder \"%1\"").arg(QDir::toNativeSeparators(library._folder));
    Entry entry;
    entry.name = name;
    // A new name every time: the earlier copy stays valid until the index no longer names it.
    entry.file = QStringLiteral("output-%1-%2.frd")
                     .arg(output + 1)
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
    entry.measurement = std::move(measurement);
    const QDir folder(library._folder);
    // Written before the index, so the index never names a file that does not exist yet. If this
    // fails, nothing in memory has changed.
    if (!writeWhole(folder.filePath(entry.file),
                    QByteArray::fromStdString(FrdWriter::text(entry.name.toStdString(), entry.measurement))))
        return QStringLiteral("cannot write \"%1\"").arg(QDir::toNativeSeparators(folder.filePath(entry.file)));
    // Uses the smoothing in force now; setSmoothing() does this again for all entries when it
    // changes.
    library._resample(entry);

    auto& slot = library._entries[static_cast<std::size_t>(output)];
    std::optional<Entry> previous = std::move(slot);
    slot = std::move(entry);
    // _saveIndex() writes what is in _entries, so the new entry has to be in its slot first. If
    // saving fails, the new curve file is removed and the previous entry put back; listeners hear
    // nothing, as nothing changed for them.
    if (!library._saveIndex()) {
        QFile::remove(folder.filePath(slot->file));
        slot = std::move(previous);
        return QStringLiteral("cannot write \"%1\"").arg(QDir::toNativeSeparators(folder.filePath(kIndexName)));
    }
    // The old file goes only once the stored index no longer names it. Stopping just before this
    // line leaves a spare file behind, but no broken entry.
    if (previous)
        QFile::remove(folder.filePath(previous->file));
    notify();
    return std::nullopt;
}

// Removes the measurement with its fit level; the output's distance stays. False means there was
// none, or the index could not be saved and the entry was put back.
bool MeasurementLibrary::remove(int output)
{
    MeasurementLibrary& library = instance();
    if (!validOutput(output) || !library._entries[static_cast<std::size_t>(output)])
        return false;
    auto& slot = library._entries[static_cast<std::size_t>(output)];
    std::optional<Entry> removed = std::move(slot);
    // Needed after the move: a moved-from optional still holds a value, so without the reset the
    // index would list an emptied entry.
    slot.reset();
    if (!library._saveIndex()) {
        slot = std::move(removed);
        return false;
    }
    // After the index, for the same reason as in store().
    QFile::remove(QDir(library._folder).filePath(removed->file));
    notify();
    return true;
}

// An empty value clears the distance. It does not need a measurement, so an output can have a
// distance alone.
bool MeasurementLibrary::setDistance(int output, std::optional<double> centimetres)
{
    if (!validOutput(output) || (centimetres && !validDistance(*centimetres)))
        return false;
    MeasurementLibrary& library = instance();
    library._distances[static_cast<std::size_t>(output)] = centimetres;
    library._saveIndex();
    notify();
    return true;
}

// Needs a stored measurement, because the level is part of its entry and is lost when the
// measurement is replaced or removed.
bool MeasurementLibrary::setFitLevel(int output, double levelDb)
{
    MeasurementLibrary& library = instance();
    if (!validOutput(output) || !library._entries[static_cast<std::size_t>(output)] || !validFitLevel(levelDb))
        return false;
    library._entries[static_cast<std::size_t>(output)]->fitLevelDb = levelDb;
    library._saveIndex();
    notify();
    return true;
}

// A fit level is relative to where targetLevels() puts the target, so it loses its meaning when
// the target or its placing changes. Saving and notifying are left to the caller.
void MeasurementLibrary::_forgetFitLevels()
{
    for (auto& stored : _entries)
        if (stored)
            stored->fitLevelDb.reset();
}

// Takes only the fractions the smoother offers; for others it returns false and changes nothing.
bool MeasurementLibrary::setSmoothing(int fraction)
{
    const auto& offered = FractionalOctaveSmoother::kFractions;
    if (std::find(offered.begin(), offered.end(), fraction) == offered.end())
        return false;
    MeasurementLibrary& library = instance();
    library._smoothing = fraction;
    // Starts again from the measurement as stored, not from the smoothed curve, so going from one
    // fraction to another and back does not add up smoothing.
    for (auto& stored : library._entries)
        if (stored)
            library._resample(*stored);
    library._saveIndex();
    notify();
    return true;
}

void MeasurementLibrary::setTarget(const TargetCurve& target)
{
    MeasurementLibrary& library = instance();
    library._target = target;
    library._forgetFitLevels();
    library._saveIndex();
    notify();
}

void MeasurementLibrary::setLevelAlignment(bool aligned, double lowHz, double highHz)
{
    MeasurementLibrary& library = instance();
    library._levelAligned = aligned;
    // The installer places the target again: the fits' levels give way.
    library._forgetFitLevels();
    // An unusable range, such as 500 to 200 Hz, is ignored and the earlier one stays, while the
    // switch for the alignment still takes effect.
    if (std::isfinite(lowHz) && std::isfinite(highHz) && lowHz > 0.0 && highHz > lowHz) {
        library._levelLowHz = lowHz;
        library._levelHighHz = highHz;
    }
    library._saveIndex();
    notify();
}

// The measurement is first brought onto the common grid and then smoothed there. The result has
// one level per grid frequency, which lets targetLevels() compare it with the target point by
// point.
void MeasurementLibrary::_resample(Entry& entry) const
{
    const std::vector<double>& grid = CurveGrid::frequencies();
    entry.sampled =
        FractionalOctaveSmoother::smooth(MeasurementResampler::resample(entry.measurement, grid), grid, _smoothing);
}

// Writes the whole index from the current state each time, so a caller must have changed the
// members before it calls.
bool MeasurementLibrary::_saveIndex() const
{
    if (!QDir().mkpath(_folder))
        return false;
    QJsonObject index;
    index[QStringLiteral("version")] = kIndexVersion;
    index[QStringLiteral("smoothing")] = _smoothing;
    QJsonObject target;
    // A flat target needs only its kind and a house curve its three parameters. A user target has
    // no parameters to rebuild it from, so its levels on the common grid are stored as CSV.
    switch (_target.kind()) {
    case TargetCurve::Kind::Flat:
        target[QStringLiteral("kind")] = QStringLiteral("flat");
        break;
    case TargetCurve::Kind::House:
        target[QStringLiteral("kind")] = QStringLiteral("house");
        target[QStringLiteral("bassRiseDb")] = _target.bassRiseDb();
        target[QStringLiteral("bassCornerHz")] = _target.bassCornerHz();
        target[QStringLiteral("trebleTiltDb")] = _target.trebleTiltDb();
        break;
    case TargetCurve::Kind::User:
        target[QStringLiteral("kind")] = QStringLiteral("user");
        target[QStringLiteral("csv")] = QString::fromStdString(_target.toCsv(CurveGrid::frequencies()));
        break;
    }
    index[QStringLiteral("target")] = target;
    index[QStringLiteral("levelAligned")] = _levelAligned;
    index[QStringLiteral("levelRangeHz")] = QJsonArray{_levelLowHz, _levelHighHz};
    QJsonArray outputs;
    for (int output = 0; output < kOutputCount; ++output) {
        const auto& stored = _entries[static_cast<std::size_t>(output)];
        const auto& distance = _distances[static_cast<std::size_t>(output)];
        // An output with neither a measurement nor a distance gets no record. Records therefore
        // carry their output number and are not found by their place in the array.
        if (!stored && !distance)
            continue;
        QJsonObject record;
        record[QStringLiteral("output")] = output;
        if (stored) {
            record[QStringLiteral("name")] = stored->name;
            record[QStringLiteral("file")] = stored->file;
        }
        if (distance)
            record[QStringLiteral("distanceCm")] = *distance;
        if (stored && stored->fitLevelDb)
            record[QStringLiteral("fitLevelDb")] = *stored->fitLevelDb;
        outputs.append(record);
    }
    index[QStringLiteral("outputs")] = outputs;
    return writeWhole(QDir(_folder).filePath(kIndexName), QJsonDocument(index).toJson());
}

// Reads the index leniently: a part that is missing or out of range leaves the default from
// open(), and a bad record does not stop the others. Nothing is written here, so the files stay as
// they are until the next save.
void MeasurementLibrary::_load()
{
    const QDir folder(_folder);
    const QString indexPath = folder.filePath(kIndexName);
    // No index is the normal state of a new folder, not a problem to report.
    if (!QFileInfo::exists(indexPath))
        return;
    std::string indexText;
    if (const FileReadResult read = BoundedFileReader::read(toPath(indexPath), kIndexFormat, indexText); !read) {
        _loadProblems.append(QString::fromStdString(read.error));
        return;
    }
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(indexText.data(), static_cast<qsizetype>(indexText.size())), &jsonError);
    if (!document.isObject()) {
        _loadProblems.append(QStringLiteral("\"%1\" is damaged: %2")
                                 .arg(QDir::toNativeSeparators(indexPath), jsonError.errorString()));
        return;
    }
    const QJsonObject index = document.object();
    const auto& offered = FractionalOctaveSmoother::kFractions;
    // A missing value reads as 6, and a number the smoother does not offer is passed over. This
    // must come before the outputs, whose curves are smoothed with it below.
    const int smoothing = index.value(QStringLiteral("smoothing")).toInt(6);
    if (std::find(offered.begin(), offered.end(), smoothing) != offered.end())
        _smoothing = smoothing;

    // For "flat", a missing or an unknown kind neither branch runs, and the flat target set by
    // open() stays.
    const QJsonObject target = index.value(QStringLiteral("target")).toObject();
    const QString kind = target.value(QStringLiteral("kind")).toString();
    if (kind == QStringLiteral("house")) {
        _target = TargetCurve::house(target.value(QStringLiteral("bassRiseDb")).toDouble(TargetCurve::kDefaultBassRiseDb),
                                     target.value(QStringLiteral("bassCornerHz")).toDouble(TargetCurve::kDefaultBassCornerHz),
                                     target.value(QStringLiteral("trebleTiltDb")).toDouble(TargetCurve::kDefaultTrebleTiltDb));
    } else if (kind == QStringLiteral("user")) {
        // Held in a variable because the string_view passed to the parser only points into these
        // bytes.
        const QByteArray csv = target.value(QStringLiteral("csv")).toString().toUtf8();
        TargetCurve user;
        const MeasurementParseResult parsed =
            TargetCurve::parseCsv(std::string_view(csv.constData(), static_cast<std::size_t>(csv.size())), user);
        // A stored target that cannot be parsed is reported and the flat one stays; loading goes
        // on.
        if (parsed)
            _target = user;
        else
            _loadProblems.append(QStringLiteral("the stored target: %1").arg(QString::fromStdString(parsed.message())));
    }
    _levelAligned = index.value(QStringLiteral("levelAligned")).toBool(true);
    const QJsonArray range = index.value(QStringLiteral("levelRangeHz")).toArray();
    if (range.size() == 2 && range[0].toDouble() > 0.0 && range[1].toDouble() > range[0].toDouble()) {
        _levelLowHz = range[0].toDouble();
        _levelHighHz = range[1].toDouble();
    }

    for (const QJsonValue& value : index.value(QStringLiteral("outputs")).toArray()) {
        const QJsonObject record = value.toObject();
        // A missing number becomes -1, which validOutput() refuses, so the record is skipped
        // instead of landing on output 0.
        const int output = record.value(QStringLiteral("output")).toInt(-1);
        if (!validOutput(output))
            continue;
        const auto slot = static_cast<std::size_t>(output);
        // Read before the file name, because a record with a distance alone names no file and
        // leaves the loop at the check below.
        const QJsonValue distance = record.value(QStringLiteral("distanceCm"));
        if (distance.isDouble() && validDistance(distance.toDouble()))
            _distances[slot] = distance.toDouble();
        const QString name = record.value(QStringLiteral("file")).toString();
        // Only a plain file name within the folder is ever read.
        if (name.isEmpty() || name != QFileInfo(name).fileName())
            continue;
        MeasurementParseResult parsed = MeasurementParser::parseFile(toPath(folder.filePath(name)));
        // An unreadable curve costs only its own output: the reason is noted, and the distance
        // read above is kept.
        if (!parsed) {
            const QString reason = QString::fromStdString(parsed.message());
            _loadProblems.append(QStringLiteral("output %1: %2").arg(output + 1).arg(reason));
            consoleLine("stored measurement of output " + std::to_string(output + 1) + " left out: " + reason.toStdString());
            continue;
        }
        Entry entry;
        // Without a stored name, the entry shows the name of its file.
        entry.name = record.value(QStringLiteral("name")).toString(name);
        entry.file = name;
        entry.measurement = std::move(parsed.measurement);
        // The level is optional. One that is missing, not a number or beyond the limit is left
        // out, and the measurement is loaded without it.
        if (const QJsonValue level = record.value(QStringLiteral("fitLevelDb"));
            level.isDouble() && validFitLevel(level.toDouble()))
            entry.fitLevelDb = level.toDouble();
        _resample(entry);
        // Should two records name the same output, the later one replaces the earlier.
        _entries[slot] = std::move(entry);
    }
}

} // namespace korvell
