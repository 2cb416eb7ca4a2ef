/*
 * Lays out six mode buttons with a note under each and keeps them in step with the device's role
 * and the stored modes. The constructor builds the fixed widgets, while redraw sets notes, tips
 * and button actions from the current state. It runs once at the end of construction and again on
 * each notification from Device or Effect. A permitted press saves first and then closes with the
 * mode's index.
 */
#include "ui/home/write_mode_dialog.h"

#include "core/models/device.h"
#include "core/models/effect.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace korvell {

namespace {
// The role that may write the first two mode memories.
constexpr int kNormalRole = 2;
const QString kCurrentStyle = QStringLiteral("color: #EFAA18; font-size: 11px;");
} // namespace

WriteModeDialog::WriteModeDialog(QWidget* host)
    : ModalOverlay(host, QSize(400, 190), bilingual("Select mode", "选中模式"))
{
    setDismissible(true);
    setPanelColor(QColor::fromRgba(0xFF4D4C51));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(2);
    for (int index = 0; index < kModeCount; ++index) {
        auto* button = new ClickButton(bilingual("MODE ", "模式") + QString::number(index + 1), panel());
        button->setObjectName(QStringLiteral("mode%1").arg(index + 1));
        button->setFixedWidth(110);
        auto* note = new QLabel(panel());
        note->setObjectName(QStringLiteral("modeNote%1").arg(index + 1));
        note->setAlignment(Qt::AlignCenter);
        note->setFixedHeight(16);
        // Reading order: MODE 1, 2, 3 on the first row, MODE 4, 5, 6 on the second.
        const int row = (index / kModesPerRow) * 2;
        // Each row of modes uses two grid rows, buttons above notes: index 4 puts its button at
        // row 2, column 1 and its note at row 3.
        const int column = index % kModesPerRow;
        grid->addWidget(button, row, column, Qt::AlignCenter);
        grid->addWidget(note, row + 1, column, Qt::AlignHCenter | Qt::AlignTop);
        _buttons[index] = button;
        _notes[index] = note;
    }
    // Grid row 1 holds the upper notes; 22 pixels for a 16-pixel note leave some air above the
    // second row of buttons.
    grid->setRowMinimumHeight(1, 22);
    contentLayout()->addLayout(grid);
    contentLayout()->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setMinimumWidth(80);
    _cancel->setOnPressed([this] { finish(std::nullopt); });
    buttons->addWidget(_cancel);
    contentLayout()->addLayout(buttons);
    setConfirmKeys(nullptr, [this] { _cancel->click(); });

    _deviceListener = Device::instance().addListener([this] { redraw(); });
    _effectListener = Effect::instance().addListener([this] { redraw(); });
    // This first call also gives the mode buttons their actions, which the loop above leaves
    // unset.
    redraw();
}

void WriteModeDialog::redraw()
{
    for (int index = 0; index < kModeCount; ++index) {
        const bool current = ParameterView::activeIndex() == index;
        const bool stored = ParameterView::modeSaved(index);
        QString note;
        if (current && stored)
            note = bilingual("CURRENT · STORED", "当前 · 已存");
        else if (current)
            note = bilingual("CURRENT", "当前");
        else if (stored)
            note = bilingual("STORED", "已存");
        _notes[index]->setText(note);
        _notes[index]->setStyleSheet(current ? kCurrentStyle : QStringLiteral("color: #C9CBD2; font-size: 11px;"));
        ClickButton* button = _buttons[index];
        QString tip = bilingual("Store the current settings in the DSP as MODE %1", "将当前参数写入DSP的模式%1").arg(index + 1);
        if (current)
            tip += bilingual(" (the mode being tuned)", "（正在调的模式）");
        if (stored)
            tip += bilingual(" — replaces what is stored there", "——将覆盖已存的参数");
        button->setToolTip(tip);
        // Indexes 0 and 1 need kNormalRole, while index 2 and above are open to every role.
        const bool allowed = index >= 2 || Device::roleId == kNormalRole;
        if (!allowed) {
            // The action is cleared explicitly because an earlier redraw, under another role, may
            // have set one.
            button->setOnPressed(nullptr);
            continue;
        }
        // The index is captured by value, since the loop variable is gone by the time the button
        // is pressed.
        button->setOnPressed([this, index] {
            Effect::saveTo(index);
            finish(index);
        });
    }
}

} // namespace korvell
