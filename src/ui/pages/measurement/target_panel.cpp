/*
 * Edits the target curve kept in MeasurementLibrary and plots it with the current output's
 * measurement. The controls write to the library through setTarget and setLevelAlignment, and the
 * library and equalizer listeners call _show, which copies the stored state back into the controls
 * and redraws. _showing cuts that loop, so values put in by _show are not written back as if the
 * user had entered them. _message belongs to the user's actions: _show leaves it alone, so a
 * result or refusal survives a redraw.
 */
#include "ui/pages/measurement/target_panel.h"

#include "core/measurement/curve_grid.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/preset/preset_file.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/suggested_file_name.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/pages/measurement/response_plot.h"
#include "ui/widgets/click_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <filesystem>

namespace korvell {

namespace {


// The box also clamps and rounds values set from code: with no decimals, a stored 62.5 Hz is shown
// as a whole number, and 10 Hz in a box starting at 20 becomes 20.
QDoubleSpinBox* numberBox(double low, double high, double step, int decimals, const QString& suffix,
                          const QString& accessibleName, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    box->setAccessibleName(accessibleName);
    // With tracking off, typing reports a value once it is finished by Enter or by leaving the
    // box. Otherwise entering 1500 would report 150 on the way and store it.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace

TargetPanel::TargetPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    _kind = new QComboBox(this);
    _kind->setObjectName(QStringLiteral("targetKind"));
    _kind->setAccessibleName(bilingual("Target curve", "目标曲线类型"));
    // Each item carries its Choice as data, and both _choose and _show go by that data, so the
    // entries can be reordered without touching either.
    _kind->addItem(bilingual("Flat", "平直"), Flat);
    _kind->addItem(bilingual("House curve", "车内目标曲线"), House);
    _kind->addItem(bilingual("User target (CSV)", "自定义目标（CSV）"), User);
    // activated comes from the user's pick and not from setCurrentIndex, so _show can select the
    // user target without opening the file dialog.
    connect(_kind, &QComboBox::activated, this, [this](int index) { _choose(_kind->itemData(index).toInt()); });
    form->addRow(bilingual("Target", "目标曲线"), _kind);

    _bassRise = numberBox(0.0, 15.0, 0.5, 1, QStringLiteral(" dB"), bilingual("Bass rise", "低音提升"), this);
    _bassCorner = numberBox(20.0, 500.0, 5.0, 0, QStringLiteral(" Hz"), bilingual("Bass corner frequency", "低音转折频率"), this);
    _trebleTilt = numberBox(-12.0, 6.0, 0.5, 1, QStringLiteral(" dB"), bilingual("Treble tilt at 20 kHz", "20 kHz 处高音倾斜"), this);
    // The defaults go in before the signals are connected, so filling the boxes does not reach
    // _houseChanged.
    _bassRise->setValue(TargetCurve::kDefaultBassRiseDb);
    _bassCorner->setValue(TargetCurve::kDefaultBassCornerHz);
    _trebleTilt->setValue(TargetCurve::kDefaultTrebleTiltDb);
    for (QDoubleSpinBox* box : {_bassRise, _bassCorner, _trebleTilt})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { _houseChanged(); });
    form->addRow(bilingual("Bass rise", "低音提升"), _bassRise);
    form->addRow(bilingual("Bass corner", "低音转折频率"), _bassCorner);
    form->addRow(bilingual("Treble tilt at 20 kHz", "20 kHz 处高音倾斜"), _trebleTilt);

    auto* files = new QHBoxLayout();
    _load = new ClickButton(bilingual("LOAD CSV", "载入 CSV"), this);
    _load->setObjectName(QStringLiteral("loadTarget"));
    _load->setAccessibleName(bilingual("Load a user target", "载入自定义目标"));
    _load->setOnPressed([this] { _loadUserTarget(); });
    _save = new ClickButton(bilingual("SAVE CSV", "保存 CSV"), this);
    _save->setObjectName(QStringLiteral("saveTarget"));
    _save->setAccessibleName(bilingual("Save the target as CSV", "将目标曲线保存为 CSV"));
    _save->setOnPressed([this] { _saveTarget(); });
    files->addWidget(_load);
    files->addWidget(_save);
    files->addStretch(1);
    form->addRow(QString(), files);

    auto* level = new QHBoxLayout();
    _aligned = new QCheckBox(bilingual("Align the level with the measurement from", "在以下范围内与测量对齐电平：从"), this);
    _aligned->setObjectName(QStringLiteral("levelAligned"));
    _aligned->setAccessibleName(bilingual("Align the target's level with the measurement", "将目标电平与测量对齐"));
    // Both range boxes stand at their minimum of 20 Hz until the _show call at the end of the
    // constructor copies the library's range into them.
    _low = numberBox(20.0, 20000.0, 10.0, 0, QStringLiteral(" Hz"), bilingual("Level range from", "电平范围起点"), this);
    _high = numberBox(20.0, 20000.0, 10.0, 0, QStringLiteral(" Hz"), bilingual("Level range to", "电平范围终点"), this);
    connect(_aligned, &QCheckBox::toggled, this, [this] { _alignmentChanged(); });
    connect(_low, &QDoubleSpinBox::valueChanged, this, [this] { _alignmentChanged(); });
    connect(_high, &QDoubleSpinBox::valueChanged, this, [this] { _alignmentChanged(); });
    level->addWidget(_aligned);
    level->addWidget(_low);
    level->addWidget(new QLabel(bilingual("to", "到"), this));
    level->addWidget(_high);
    level->addStretch(1);
    form->addRow(QString(), level);
    layout->addLayout(form);
    // Says why the target is not quite where the alignment put it.
    _fitLevel = new QLabel(this);
    _fitLevel->setObjectName(QStringLiteral("fitLevel"));
    _fitLevel->setWordWrap(true);
    _fitLevel->setAccessibleName(bilingual("Level of the last fit", "上次拟合的电平"));
    layout->addWidget(_fitLevel);

    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Target message", "目标曲线消息"));
    layout->addWidget(_message);
    _plot = new ResponsePlot(this);
    _plot->setAccessibleName(bilingual("Target and measurement", "目标曲线与测量"));
    layout->addWidget(_plot, 1);

    // The listeners are added after the widgets are built, since _show touches nearly all of them
    // without a null check.
    _libraryListener = MeasurementLibrary::instance().addListener([this] { _show(); });
    // The EQ page's output changes with its chips; the plot follows it.
    _equalizerListener = Equalizer::instance().addListener([this] { _show(); });
    _show();
}

// Flat and House take effect at once. House uses the numbers standing in its boxes, which keep
// their values while they are disabled for another kind, so switching away and back restores the
// same curve.
void TargetPanel::_choose(int choice)
{
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    switch (choice) {
    case Flat:
        MeasurementLibrary::setTarget(TargetCurve::flat());
        break;
    case House:
        MeasurementLibrary::setTarget(
            TargetCurve::house(_bassRise->value(), _bassCorner->value(), _trebleTilt->value()));
        break;
    case User:
        // With a user target already in place the pick does nothing; another file is loaded with
        // the button. Otherwise the list has already moved to the user entry, so a cancelled
        // dialog or a refused file needs _show to move it back.
        if (library.target().kind() != TargetCurve::Kind::User && !_loadUserTarget())
            _show(); // nothing loaded: the list shows the target that stands
        break;
    default:
        break;
    }
}

// Stores the house curve after an edit, but only while the house curve is the target, so the
// numbers cannot replace a flat or user one. The _showing test matters because _show fills the
// boxes one by one: going from 6 dB at 80 Hz to 3 dB at 60 Hz, the first setValue would otherwise
// store 3 dB at 80 Hz.
void TargetPanel::_houseChanged()
{
    if (_showing || MeasurementLibrary::instance().target().kind() != TargetCurve::Kind::House)
        return;
    MeasurementLibrary::setTarget(TargetCurve::house(_bassRise->value(), _bassCorner->value(), _trebleTilt->value()));
}

// Passes the tick and the range on together. A range that is empty or falls, such as 500 to 500
// Hz, is not sent, so the library keeps its last alignment; this holds for a change of the tick as
// well.
void TargetPanel::_alignmentChanged()
{
    if (_showing)
        return;
    if (_low->value() >= _high->value()) {
        _message->setText(bilingual("The level range must rise.", "电平范围必须由低到高。"));
        return;
    }
    MeasurementLibrary::setLevelAlignment(_aligned->isChecked(), _low->value(), _high->value());
}

// False means that no target was set, either because the dialog was cancelled, which leaves the
// message as it was, or because the file was refused, which puts the reason there.
bool TargetPanel::_loadUserTarget()
{
    const auto path = FileDialogs::current().openFileOf(this, {QStringLiteral("csv"), QStringLiteral("txt")});
    if (!path)
        return false;
    // The file is parsed into a local target and handed over only on success, so a refused file
    // leaves the current target standing.
    TargetCurve target;
    // Going through UTF-16 lets the path convert to the platform's own encoding, so Chinese file
    // names survive on Windows too.
    const MeasurementParseResult parsed = TargetCurve::parseFile(std::filesystem::path(path->toStdU16String()), target);
    if (!parsed) {
        _message->setText(bilingual("The target was not loaded: %1", "目标曲线未载入：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(parsed.message()))));
        return false;
    }
    MeasurementLibrary::setTarget(target);
    _message->setText(bilingual("User target loaded.", "自定义目标已载入。"));
    return true;
}

// Writes the library's target at the grid frequencies, whatever its kind. These are not the levels
// from drawnTargetLevels that the plot shows for the current output.
void TargetPanel::_saveTarget()
{
    const auto path = FileDialogs::current().saveFile(this, bilingual("Save the target", "保存目标曲线"), QStringLiteral("csv"),
                                                      SuggestedFileName::dated(bilingual("Target", "目标曲线")));
    if (!path)
        return;
    const std::string csv = MeasurementLibrary::instance().target().toCsv(CurveGrid::frequencies());
    // Replaced as a preset is: whole or not at all, and never over a device or a FIFO.
    const PresetResult written =
        PresetFile::replace(std::filesystem::path(path->toStdU16String()), Bytes(csv.begin(), csv.end()));
    if (!written) {
        _message->setText(bilingual("The target was not saved: %1", "目标曲线未保存：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(written.error))));
        return;
    }
    _message->setText(bilingual("Target saved.", "目标曲线已保存。"));
}

void TargetPanel::_show()
{
    // Qt delivers the controls' signals inside the setters, so the flag has to cover all the
    // updates below and be cleared before the function ends; left set, it would make the panel
    // ignore the user's edits.
    _showing = true;
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    const TargetCurve& target = library.target();
    const int choice = target.kind() == TargetCurve::Kind::House  ? House
                       : target.kind() == TargetCurve::Kind::User ? User
                                                                  : Flat;
    _kind->setCurrentIndex(_kind->findData(choice));
    // For a flat or user target the house boxes are left as they are, because _choose reads them
    // when House is picked again.
    if (target.kind() == TargetCurve::Kind::House) {
        _bassRise->setValue(target.bassRiseDb());
        _bassCorner->setValue(target.bassCornerHz());
        _trebleTilt->setValue(target.trebleTiltDb());
    }
    for (QDoubleSpinBox* box : {_bassRise, _bassCorner, _trebleTilt})
        box->setEnabled(target.kind() == TargetCurve::Kind::House);
    _aligned->setChecked(library.levelAligned());
    // The two ends are set one after the other and can cross for a moment: from 100–400 to
    // 500–2000 Hz, the low end is 500 while the high end is still 400. _showing keeps
    // _alignmentChanged from refusing that as a falling range.
    _low->setValue(library.levelLowHz());
    _high->setValue(library.levelHighHz());
    _showing = false;

    const int output = Selection::instance().output();
    // Null when the current output has no measurement; the note on the fit is then hidden and the
    // target is drawn alone.
    const MeasurementLibrary::Entry* fitted = library.entry(output);
    if (fitted && fitted->fitLevelDb)
        _fitLevel->setText(bilingual("The fit applied to %1 moved the target %2 dB from where it was placed; "
                                     "placing the target again gives that back.",
                                     "应用到 %1 的拟合把目标曲线从原来的位置移动了 %2 dB；重新放置目标曲线即可恢复。")
                               .arg(MeasurementScreenText::outputName(output))
                               .arg(QString::asprintf("%+.1f", *fitted->fitLevelDb)));
    // Runs on each pass, since the text above is rewritten only when there is a fit level and
    // would otherwise stay visible for an output without one.
    _fitLevel->setHidden(!fitted || !fitted->fitLevelDb);
    std::vector<ResponsePlot::Curve> curves;
    if (const MeasurementLibrary::Entry* entry = library.entry(output))
        curves.push_back({bilingual("Measured %1", "%1 实测").arg(MeasurementScreenText::outputName(output)),
                          QColor(0x4f, 0xc3, 0xf7), entry->sampled.levels, false});
    curves.push_back({bilingual("Target", "目标曲线"), QColor(0xff, 0xb3, 0x00), library.drawnTargetLevels(output), true});
    _plot->setCurves(std::move(curves));
}

} // namespace korvell
