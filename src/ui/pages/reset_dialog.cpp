/*
 * Asks for confirmation in a modal dialog and leaves the reset itself to the callback it was
 * given. Closing through OK ends as accepted and through CANCEL as rejected, so the owner can also
 * tell the outcome from the dialog's result.
 */
#include "ui/pages/reset_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

ResetDialog::ResetDialog(std::function<void()> onReset, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("resetDialog"));
    setModal(true);
    setFixedSize(300, 100);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x42, 0x42, 0x42));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 16, 14);
    auto* text = new QLabel(bilingual("Confirm reset?", "确认重置？"), this);
    text->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(text);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), this);
    _cancel->setObjectName(QStringLiteral("cancel"));
    _cancel->setOnPressed([this] { reject(); });
    _ok = new ClickButton(bilingual("OK", "确定"), this);
    _ok->setObjectName(QStringLiteral("ok"));
    // The callback is moved into the button's handler, which outlives this constructor. It runs
    // before accept, so the dialog is still open meanwhile. An empty callback is allowed and OK
    // then just closes; calling an empty std::function would throw.
    _ok->setOnPressed([this, onReset = std::move(onReset)] {
        if (onReset)
            onReset();
        accept();
    });
    buttons->addWidget(_cancel);
    buttons->addWidget(_ok);
    layout->addLayout(buttons);
}

} // namespace korvell
