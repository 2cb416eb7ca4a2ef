#include "ui/pages/about/rename_dialog.h"

#include "core/models/device.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/about/channel_name_field.h"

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

RenameDialog::RenameDialog(QWidget* host) : ModalOverlay(host, {650, 360}, bilingual("Channel Rename", "通道重命名"))
{
    setDismissible(true);
    titleLabel()->setAlignment(Qt::AlignCenter);
    auto* columns = new QHBoxLayout();
    columns->addWidget(_makeColumn(bilingual("Input Channel", "输入通道"), true));
    columns->addSpacing(24);
    columns->addWidget(_makeColumn(bilingual("Output Channel", "输出通道"), false));
    contentLayout()->addLayout(columns, 1);
    contentLayout()->addWidget(
        makeLabel(bilingual("Press Enter to confirm modification", "按回车确认修改"), 12, panel()), 0,
        Qt::AlignHCenter);
    _deviceListener = Device::instance().addListener([this] { _redraw(); });
    _redraw();
}

void RenameDialog::dispose() { _deviceListener.reset(); }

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
        field->onSubmitted = [i, inputs](const QString& text) {
            if (inputs)
                Device::instance().setInputName(i, text.toStdString());
            else
                Device::instance().setOutputName(i, text.toStdString());
        };
        (inputs ? _inputs : _outputs)[i] = field;
        const int row = i / 2;
        const int place = (i % 2) * 2;
        grid->addWidget(label, row, place);
        grid->addWidget(field, row, place + 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return column;
}

void RenameDialog::_redraw()
{
    const Device& device = Device::instance();
    for (int i = 0; i < kChannels; ++i) {
        _inputs[i]->showStoredName(QString::fromStdString(device.customInputName(i)));
        _outputs[i]->showStoredName(QString::fromStdString(device.customOutputName(i)));
    }
}

} // namespace korvell
