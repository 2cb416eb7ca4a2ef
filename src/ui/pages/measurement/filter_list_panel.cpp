/*
 * Reads a filter list from a text file, previews its bands beside the lines it could not use, and
 * puts the bands into the selected output on request; it also writes that output's active bands to
 * a file. An import is held in _pending together with the output it was read for, and
 * _showPending() derives from it which apply button gets a handler. _applyList() consumes the
 * pending list once its bands are in. The list is tied to its output: a listener drops it as soon
 * as another output is selected, and _applyList() checks this again.
 */
#include "ui/pages/measurement/filter_list_panel.h"

#include "core/measurement/filter_list.h"
#include "core/measurement/output_response.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/preset/preset_file.h"
#include "core/session/parameter_view.h"
#include "core/util/bounded_file_reader.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/suggested_file_name.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_edits.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace korvell {

namespace {


} // namespace

// Neither apply button gets a handler while it is built. _showPending() sets both, so it runs
// last, when both buttons exist.
FilterListPanel::FilterListPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout();
    _import = new ClickButton(bilingual("IMPORT LIST", "导入滤波器列表"), this);
    _import->setObjectName(QStringLiteral("importList"));
    _import->setAccessibleName(bilingual("Import a filter list", "导入滤波器列表"));
    _import->setOnPressed([this] { _importList(); });
    _export = new ClickButton(bilingual("EXPORT LIST", "导出滤波器列表"), this);
    _export->setObjectName(QStringLiteral("exportList"));
    _export->setAccessibleName(bilingual("Export the bands as a filter list", "将频段导出为滤波器列表"));
    _export->setOnPressed([this] { _exportList(); });
    buttons->addWidget(_import);
    buttons->addWidget(_export);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Filter list message", "滤波器列表消息"));
    layout->addWidget(_message);
    auto* lists = new QHBoxLayout();
    _planned = new QListWidget(this);
    _planned->setObjectName(QStringLiteral("planned"));
    _planned->setAccessibleName(bilingual("Bands that will be applied", "将要应用的频段"));
    _report = new QListWidget(this);
    _report->setObjectName(QStringLiteral("report"));
    _report->setAccessibleName(bilingual("Lines that cannot be applied", "无法应用的行"));
    lists->addWidget(_planned, 1);
    lists->addWidget(_report, 1);
    layout->addLayout(lists, 1);

    auto* apply = new QHBoxLayout();
    apply->addStretch(1);
    _applyPart = new ClickButton(bilingual("APPLY WHAT CAN BE APPLIED", "应用可应用的部分"), this);
    _applyPart->setObjectName(QStringLiteral("applyPart"));
    _applyPart->setAccessibleName(_applyPart->text());
    _apply = new ClickButton(bilingual("APPLY", "应用"), this);
    _apply->setObjectName(QStringLiteral("applyList"));
    _apply->setAccessibleName(bilingual("Apply the filter list", "应用滤波器列表"));
    apply->addWidget(_applyPart);
    apply->addWidget(_apply);
    layout->addLayout(apply);

    // A list read for one output is not applied to another.
    _equalizerListener = Equalizer::instance().addListener([this] {
        // A notification alone does not say that the selection moved, so the outputs are compared.
        // A list read for output 2 survives while output() is still 2 and goes once it is 3. With
        // nothing pending, the last message stays on screen.
        if (_pending && _pendingOutput != Selection::instance().output()) {
            _pending.reset();
            _report->clear();
            _planned->clear();
            _message->clear();
            _showPending();
        }
    });
    _showPending();
}

// Each way out after the file is chosen ends in _showPending(), so the apply buttons match
// _pending whether the import worked or failed.
void FilterListPanel::_importList()
{
    const auto path = FileDialogs::current().openFileOf(this, {QStringLiteral("txt")});
    // A cancelled dialog leaves an earlier pending list and its preview as they were.
    if (!path)
        return;
    // The earlier list is given up before the new file is read. If reading or parsing fails,
    // nothing is left to apply, rather than a list that the message no longer describes.
    _pending.reset();
    _report->clear();
    _planned->clear();
    std::string text;
    if (const FileReadResult read =
            BoundedFileReader::read(std::filesystem::path(path->toStdU16String()), FilterList::kFileFormat, text);
        !read) {
        _message->setText(bilingual("The filter list cannot be read: %1", "无法读取滤波器列表：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(read.error))));
        _showPending();
        return;
    }
    // An import that tests false failed as a whole and carries an error. Single lines that cannot
    // become bands do not fail it: they come back in list.issues beside the bands that can be
    // used.
    FilterListImport list = FilterList::parse(text);
    if (!list) {
        _message->setText(bilingual("This is not a filter list: %1", "这不是滤波器列表：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(list.error))));
        _showPending();
        return;
    }
    // The 31-band layout has fewer bands than a list may hold.
    const int usable = MeasurementEdits::usableBandCount();
    if (static_cast<int>(list.bands.size()) > usable) {
        list.bands.resize(static_cast<std::size_t>(usable));
        list.issues.push_back({0, {}});
    }
    for (const FilterListIssue& issue : list.issues) {
        const QString line = issue.line > 0 ? bilingual("line %1: ", "第 %1 行：").arg(issue.line) : QString();
        const QString reason = issue.reason.empty()
                                   ? bilingual("only the first %1 filters are applied: the device uses %1 bands",
                                               "只应用前 %1 个滤波器：设备使用 %1 个频段")
                                         .arg(usable)
                                   : MeasurementScreenText::translate(QString::fromStdString(issue.reason));
        _report->addItem(line + reason);
    }
    // The count can be larger than the number of issues kept: 120 counted with 100 kept adds one
    // closing row for the other 20.
    if (list.issueCount > static_cast<int>(list.issues.size()))
        _report->addItem(bilingual("… and %1 more lines that cannot be applied", "……另有 %1 行无法应用")
                             .arg(list.issueCount - static_cast<int>(list.issues.size())));
    // Numbers the bands by their place in the shortened list, from 1. The decimals follow the
    // units in which MeasurementEdits compares bands: hundredths of a dB for the gain, tenths for
    // Q.
    int bandNumber = 0;
    for (const BandSetting& band : list.bands)
        _planned->addItem(bilingual("Band %1: %2 Hz, %3 dB, Q %4", "频段 %1：%2 Hz，%3 dB，Q %4")
                              .arg(++bandNumber)
                              .arg(band.frequency, 0, 'f', 0)
                              .arg(band.gain, 0, 'f', 2)
                              .arg(band.q, 0, 'f', 1));
    // Kept with the list, because the selection may move before the user presses a button. The
    // listener and _applyList() both compare against it.
    _pendingOutput = Selection::instance().output();
    const QString output = MeasurementScreenText::outputName(_pendingOutput);
    // The placeholders are numbered so that a translation can turn them round: the Chinese text
    // names the output, %2, before the count, %1.
    if (list.issues.empty())
        _message->setText(bilingual("%1 filters for %2, all can be applied.", "%2 的 %1 个滤波器，全部可以应用。")
                              .arg(list.bands.size())
                              .arg(output));
    else
        _message->setText(bilingual("%1 filters for %2 can be applied; the lines below cannot. Nothing is applied "
                                    "unless you apply what can be applied.",
                                    "%2 有 %1 个滤波器可以应用；下列各行无法应用。除非您选择应用可应用的部分，否则不会应用任何内容。")
                              .arg(list.bands.size())
                              .arg(output));
    if (list.unusedSlots > 0)
        _message->setText(_message->text() + QLatin1Char(' ') +
                          bilingual("%1 unused slots (ON None) were skipped.", "已跳过 %1 个未使用的槽位（ON None）。")
                              .arg(list.unusedSlots));
    // The move comes last, since the messages above still read the list.
    _pending = std::move(list);
    _showPending();
}

void FilterListPanel::_exportList()
{
    // Read once before the dialog opens, so the suggested name, the exported bands and the closing
    // message all speak of the same output.
    const int output = Selection::instance().output();
    const auto path = FileDialogs::current().saveFile(
        this, bilingual("Export a filter list", "导出滤波器列表"), QStringLiteral("txt"),
        SuggestedFileName::dated(bilingual("Filters %1", "滤波器 %1").arg(MeasurementScreenText::outputName(output))));
    if (!path)
        return;
    // The bands come from the working mode at the moment the dialog closes, not from _pending: an
    // imported list that was not applied is not exported.
    const std::string text =
        FilterList::write(OutputResponse::activeBands(ParameterView::workingMode().equalizers[static_cast<std::size_t>(output)]));
    // Replaced as a preset is: whole or not at all, and never over a device or a FIFO.
    const PresetResult written =
        PresetFile::replace(std::filesystem::path(path->toStdU16String()), Bytes(text.begin(), text.end()));
    if (!written) {
        _message->setText(bilingual("The filter list was not written: %1", "滤波器列表未写入：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(written.error))));
        return;
    }
    // Both values go in with one arg() call. Chained calls would search the already inserted text
    // again and could replace a "%1" that happens to be part of the output's name.
    _message->setText(bilingual("The bands of %1 were written to %2.", "%1 的频段已写入 %2。")
                          .arg(MeasurementScreenText::outputName(output), *path));
}

// Both apply buttons lead here. A partial import needs no special path, because its bands hold
// only what can be applied and its issues are not looked at.
void FilterListPanel::_applyList()
{
    if (!_pending || _pendingOutput != Selection::instance().output())
        return;
    // The bands go to all selected outputs, a linked partner included, while the guard above
    // compares only the one the list was read for. On failure the list stays pending, so the
    // preview remains and the user can try again.
    if (!MeasurementEdits::applyBands(Selection::instance().outputs(), _pending->bands)) {
        _message->setText(bilingual("The filter list was not applied.", "滤波器列表未应用。"));
        return;
    }
    _message->setText(bilingual("%1 bands applied to %2.", "已将 %1 个频段应用到 %2。")
                          .arg(_pending->bands.size())
                          .arg(MeasurementScreenText::outputName(_pendingOutput)));
    // Dropped only after the message has taken its band count. The message itself stays as the
    // confirmation.
    _pending.reset();
    _report->clear();
    _planned->clear();
    _showPending();
}

// Must run after every change of _pending, since the buttons do not follow it by themselves.
void FilterListPanel::_showPending()
{
    // The two cases exclude each other. 5 bands and no issue is complete; 5 bands and 2 issues is
    // partial; no bands and 2 issues is neither, so no button gets a handler.
    const bool complete = _pending && _pending->issues.empty();
    const bool partial = _pending && !_pending->issues.empty() && !_pending->bands.empty();
    // The std::function is spelled out because a lambda and nullptr have no common type for the
    // conditional operator.
    _apply->setOnPressed(complete ? std::function<void()>([this] { _applyList(); }) : nullptr);
    _applyPart->setOnPressed(partial ? std::function<void()>([this] { _applyList(); }) : nullptr);
    // Visibility depends on the issues alone, so the button also shows for a list of which nothing
    // can be applied, then without a handler.
    _applyPart->setVisible(_pending && !_pending->issues.empty());
}

} // namespace korvell
