/*
 * Lets the user edit all input and output names, with each name taking effect as soon as its field
 * submits it, not when OK is pressed. _rename() therefore notes the name a channel had before its
 * first change, and CANCEL uses those notes to undo the changes. Device notifications run
 * _redraw(), which hands the current names to the fields; a field being typed in keeps its text.
 * OK submits what is still pending and finishes with 1, CANCEL finishes with 0.
 */
#include "ui/pages/about/rename_dialog.h"

#include "core/models/device.h"
#include "core/session/device_session.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/about/channel_name_field.h"
#include "ui/widgets/click_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {
QLabel* makeLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(pixelSize));
    return label;
}
} // namespace

RenameDialog::RenameDialog(QWidget* host) : ModalOverlay(host, {650, 390}, bilingual("Channel Rename", "通道重命名"))
{
    setDismissible(true);
    titleLabel()->setAlignment(Qt::AlignCenter);
    auto* columns = new QHBoxLayout();
    columns->addWidget(_makeColumn(bilingual("Input Channel", "输入通道"), true));
    columns->addSpacing(24);
    columns->addWidget(_makeColumn(bilingual("Output Channel", "输出通道"), false));
    contentLayout()->addLayout(columns, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(makeLabel(bilingual("Press Enter to confirm modification", "按回车确认修改"), 12, panel()), 1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancel"));
    _cancel->setAccessibleName(_cancel->text());
    _cancel->setOnPressed([this] {
        // Pending text is dropped first: a field that still differed from its stored name would
        // submit it when it loses the focus, after the names had been restored.
        _forEachField([](ChannelNameField* field) { field->cancelEdit(); });
        _restoreNames();
        finish(0);
    });
    _ok = new ClickButton(bilingual("OK", "确定"), panel());
    _ok->setObjectName(QStringLiteral("ok"));
    _ok->setAccessibleName(_ok->text());
    _ok->setOnPressed([this] {
        // Fields whose text equals the stored name submit nothing, so only the remaining edits are
        // sent.
        _forEachField([](ChannelNameField* field) { field->submitEdit(); });
        finish(1);
    });
    // A click on a button or beside the fields must not take the focus from the
    // field being typed in: its focus loss would confirm the name before CANCEL
    // could drop it.
    setFocusPolicy(Qt::TabFocus);
    for (ClickButton* button : {_cancel, _ok}) {
        button->setMinimumWidth(80);
        // Tab can still reach the buttons, and leaving a field that way does submit its name.
        // CANCEL then undoes it through _namesBefore.
        button->setFocusPolicy(Qt::TabFocus);
        bottom->addWidget(button);
    }
    contentLayout()->addLayout(bottom);
    // Enter belongs to the fields (each confirms its own name); Escape outside an edit cancels.
    setConfirmKeys(nullptr, [this] { _cancel->click(); });
    // Both columns must exist by now, because _redraw() goes through every entry of _inputs and
    // _outputs.
    _deviceListener = Device::instance().addListener([this] { _redraw(); });
    _redraw();
}

// Ends the Device notifications, so that _redraw() no longer touches the fields of a dialog being
// closed.
void RenameDialog::dispose() { _deviceListener.reset(); }

void RenameDialog::_forEachField(const std::function<void(ChannelNameField*)>& action) const
{
    for (ChannelNameField* field : _inputs)
        action(field);
    for (ChannelNameField* field : _outputs)
        action(field);
}

// Builds one side of the dialog and stores its fields in _inputs or _outputs by channel index, the
// order on which _redraw() and _rename() rely.
QWidget* RenameDialog::_makeColumn(const QString& title, bool inputs)
{
    auto* column = new QWidget(panel());
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeLabel(title, 14, column), 0, Qt::AlignHCenter);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < kChannels; ++i) {
        auto* label = makeLabel(QString::fromStdString(Device::defaultName(i)), 12, column);
        label->setFixedWidth(30);
        auto* field = new ChannelNameField(column);
        field->setObjectName(QStringLiteral("%1%2").arg(inputs ? QStringLiteral("input") : QStringLiteral("output")).arg(i));
        field->setAccessibleName(
            (inputs ? bilingual("Input channel name %1", "输入通道名称 %1") : bilingual("Output channel name %1", "输出通道名称 %1"))
                .arg(QString::fromStdString(Device::defaultName(i))));
        // Index and side are captured by value, as both are gone when the field submits.
        field->onSubmitted = [this, i, inputs](const QString& text) { _rename(inputs, i, text); };
        (inputs ? _inputs : _outputs)[i] = field;
        // Two channels share a row, each taking a label cell and a field cell. Index 3 gives row 1
        // and place 2, so its label is in grid column 2 and its field in column 3.
        const int row = i / 2;
        const int place = (i % 2) * 2;
        grid->addWidget(label, row, place);
        grid->addWidget(field, row, place + 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return column;
}

void RenameDialog::_rename(bool input, int i, const QString& text)
{
    const Device& device = Device::instance();
    // try_emplace keeps an existing entry, so only the first change counts: after "A" to "B" to
    // "C" the note still says "A". It must run before the rename below, while Device still holds
    // the old name.
    _namesBefore.try_emplace({input, i}, input ? device.customInputName(i) : device.customOutputName(i));
    if (input)
        DeviceSession::instance().renameInput(i, text.toStdString());
    else
        DeviceSession::instance().renameOutput(i, text.toStdString());
}

void RenameDialog::_restoreNames()
{
    Device& device = Device::instance();
    for (const auto& [channel, before] : _namesBefore) {
        // The key is the pair written by _rename(): true for an input, then the channel index.
        // Without it, input 0 and output 0 would share a note.
        const auto [input, i] = channel;
        // A name the DSP never took (blank) is already what it was.
        if ((input ? device.customInputName(i) : device.customOutputName(i)) == before)
            continue;
        if (input)
            device.restoreInputName(i, before);
        else
            device.restoreOutputName(i, before);
    }
    // The notes are used up; a second call would find nothing to restore.
    _namesBefore.clear();
}

void RenameDialog::_redraw()
{
    const Device& device = Device::instance();
    for (int i = 0; i < kChannels; ++i) {
        // showStoredName() decides for itself whether to replace the visible text, so every field
        // can be refreshed without checking which one has the focus.
        _inputs[i]->showStoredName(QString::fromStdString(device.customInputName(i)));
        _outputs[i]->showStoredName(QString::fromStdString(device.customOutputName(i)));
    }
}

} // namespace korvell
