#include "ui/home/write_mode_dialog.h"

#include "core/models/device.h"
#include "core/models/effect.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QGridLayout>

namespace korvell {

namespace {
// The role that may write the first two mode memories.
constexpr int kNormalRole = 2;
} // namespace

WriteModeDialog::WriteModeDialog(QWidget* host)
    : ModalOverlay(host, QSize(400, 150), bilingual("Select mode", "选中模式"))
{
    setDismissible(true);
    setPanelColor(QColor::fromRgba(0xFF4D4C51));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(12);
    for (int index = 0; index < 6; ++index) {
        auto* button = new ClickButton(bilingual("MODE ", "模式") + QString::number(index + 1), panel());
        button->setObjectName(QStringLiteral("mode%1").arg(index + 1));
        button->setFixedWidth(110);
        // MODE 1, 3, 5 on the first row; MODE 2, 4, 6 on the second.
        grid->addWidget(button, index % 2, index / 2, Qt::AlignCenter);
        _buttons[index] = button;
    }
    contentLayout()->addLayout(grid);
    contentLayout()->addStretch(1);
    _deviceListener = Device::instance().addListener([this] { redraw(); });
    redraw();
}

void WriteModeDialog::redraw()
{
    for (int index = 0; index < 6; ++index) {
        const bool allowed = index >= 2 || Device::roleId == kNormalRole;
        if (!allowed) {
            _buttons[index]->setOnPressed(nullptr);
            continue;
        }
        _buttons[index]->setOnPressed([this, index] {
            Effect::saveTo(index);
            finish(index);
        });
    }
}

} // namespace korvell
