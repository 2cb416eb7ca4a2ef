/*
 * Builds the panel's widgets once in the constructor, then keeps them in step with state held
 * elsewhere: the library supplies measurements and smoothing, the device supplies output names.
 * User actions go to static methods of MeasurementLibrary, and _show() reads the state back when a
 * listener runs, so the panel keeps no measurement data of its own. The message line is separate:
 * _show() leaves it alone, and only load problems, an import or a removal write to it.
 */
#include "ui/pages/measurement/measurement_list_panel.h"

#include "core/measurement/fractional_octave_smoother.h"
#include "core/models/device.h"
#include "ui/home/file_dialogs.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/widgets/click_button.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {

QString outputName(int output) { return MeasurementScreenText::outputName(output); }

QString smoothingText(int fraction)
{
    // Zero means no smoothing and has no fraction to show; 6, for example, gives "1/6 octave".
    return fraction == 0 ? bilingual("No smoothing", "不平滑")
                         : bilingual("1/%1 octave", "1/%1 倍频程").arg(fraction);
}

} // namespace

MeasurementListPanel::MeasurementListPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    auto* smoothingTitle = new QLabel(bilingual("Smoothing", "平滑"), this);
    _smoothing = new QComboBox(this);
    _smoothing->setObjectName(QStringLiteral("smoothing"));
    _smoothing->setAccessibleName(bilingual("Smoothing", "平滑"));
    // Each item carries its fraction as data, so a choice is read and looked up by value and does
    // not depend on the translated text.
    for (const int fraction : FractionalOctaveSmoother::kFractions)
        _smoothing->addItem(smoothingText(fraction), fraction);
    // activated fires on a user's choice only, not on setCurrentIndex(), so the update in _show()
    // does not send the smoothing back to the library.
    connect(_smoothing, &QComboBox::activated, this,
            [this](int index) { MeasurementLibrary::setSmoothing(_smoothing->itemData(index).toInt()); });
    smoothingTitle->setBuddy(_smoothing);
    top->addWidget(smoothingTitle);
    top->addWidget(_smoothing);
    top->addStretch(1);
    layout->addLayout(top);

    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    // The output number is also the grid row and the suffix of the object names: output 0 has
    // file0, import0 and remove0. REMOVE gets its handler in _show(), because that depends on
    // whether a measurement exists.
    for (int output = 0; output < kOutputCount; ++output) {
        const auto i = static_cast<std::size_t>(output);
        _names[i] = new QLabel(this);
        _files[i] = new QLabel(this);
        _files[i]->setObjectName(QStringLiteral("file%1").arg(output));
        _import[i] = new ClickButton(bilingual("IMPORT", "导入"), this);
        _import[i]->setObjectName(QStringLiteral("import%1").arg(output));
        _import[i]->setOnPressed([this, output] { _importInto(output); });
        _remove[i] = new ClickButton(bilingual("REMOVE", "移除"), this);
        _remove[i]->setObjectName(QStringLiteral("remove%1").arg(output));
        grid->addWidget(_names[i], output, 0);
        grid->addWidget(_files[i], output, 1);
        grid->addWidget(_import[i], output, 2);
        grid->addWidget(_remove[i], output, 3);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Import message", "导入消息"));
    layout->addWidget(_message);
    layout->addStretch(1);

    _libraryListener = MeasurementLibrary::instance().addListener([this] { _show(); });
    // Output names come from Device, so a change there must rewrite the labels and accessible
    // names even when the library is unchanged.
    _deviceListener = Device::instance().addListener([this] { _show(); });
    _show();
    QStringList problems;
    for (const QString& problem : MeasurementLibrary::instance().loadProblems())
        problems.append(MeasurementScreenText::translate(problem));
    // Reported once, at construction; the text stays until an import or a removal replaces it.
    if (!problems.isEmpty())
        _message->setText(bilingual("Stored measurements that could not be read were left out: %1",
                                    "无法读取的已存测量已被略过：%1")
                              .arg(problems.join(QStringLiteral("; "))));
}

void MeasurementListPanel::_importInto(int output)
{
    const auto path = FileDialogs::current().openFileOf(
        this, {QStringLiteral("txt"), QStringLiteral("frd"), QStringLiteral("csv")});
    // Without a path the rows and the message stay as they were.
    if (!path)
        return;
    if (const auto error = MeasurementLibrary::importFile(output, *path)) {
        // Both texts go into one arg() call, so a "%1" or "%2" inside an output name or a file
        // name is not taken for a placeholder.
        _message->setText(bilingual("The measurement for %1 was not imported: %2", "%1 的测量未导入：%2")
                              .arg(outputName(output), MeasurementScreenText::translate(*error)));
        return;
    }
    _message->setText(bilingual("Measurement for %1 imported.", "%1 的测量已导入。").arg(outputName(output)));
}

void MeasurementListPanel::_show()
{
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    // findData() gives -1 for a value that is not in the list, which leaves the box with no
    // selection.
    _smoothing->setCurrentIndex(_smoothing->findData(library.smoothing()));
    for (int output = 0; output < kOutputCount; ++output) {
        const auto i = static_cast<std::size_t>(output);
        const QString name = outputName(output);
        const MeasurementLibrary::Entry* entry = library.entry(output);
        _names[i]->setText(name);
        _files[i]->setText(entry ? entry->name : bilingual("no measurement", "无测量"));
        _files[i]->setAccessibleName(bilingual("Measurement of %1", "%1 的测量").arg(name));
        _import[i]->setAccessibleName(bilingual("Import a measurement for %1", "为 %1 导入测量").arg(name));
        _remove[i]->setAccessibleName(bilingual("Remove the measurement of %1", "移除 %1 的测量").arg(name));
        // Set anew on each refresh, so the button has a handler exactly while its output has an
        // entry. The message changes only when remove() returns true.
        if (entry)
            _remove[i]->setOnPressed([this, output] {
                if (MeasurementLibrary::remove(output))
                    _message->setText(bilingual("Measurement of %1 removed.", "%1 的测量已移除。").arg(outputName(output)));
            });
        else
            _remove[i]->setOnPressed(nullptr);
    }
}

} // namespace korvell
