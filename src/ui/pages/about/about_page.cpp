/*
 * Builds two columns of labels and buttons once, then fills in whatever depends on the device in
 * _redraw(), which runs at the end of construction and again on each Device notification. Presses
 * go the other way: a button's handler asks OfflineGuard first where the command needs the DSP,
 * then calls DeviceSession or opens a dialog. The password and restore dialogs report back through
 * a result, where 1 means done and brings up a toast. The page holds no copy of the device's
 * values; it reads them from Device and ParameterView at every redraw.
 */
#include "ui/pages/about/about_page.h"

#include "core/models/device.h"
#include "core/models/locale_setting.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "core/util/build_version.h"
#include "ui/home/offline_guard.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/licence_dialog.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/shell/toast.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/label_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvell {

namespace {
constexpr int kColumnWidth = 280;

// Device texts arrive padded with NUL characters, which have no glyph; the
// store keeps them as received, the page shows the readable part.
QString visibleText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    // This removes control characters anywhere in the text, not just at the end, so tabs and line
    // breaks go too. Trimming comes second because padding can hide trailing spaces: "AB \0\0"
    // first becomes "AB " and then "AB".
    shown.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return shown.trimmed();
}

// Device::roleId of the "Normal" role.
constexpr int kNormalRole = 2;

} // namespace

AboutPage::AboutPage(QWidget* parent) : QWidget(parent)
{
    // The labels start empty; the _redraw() call at the end of the constructor gives them their
    // text.
    _version = new LabelButton(QString(), this);
    _model = new LabelButton(QString(), this);
    _firmware = new LabelButton(QString(), this);
    _activation = new LabelButton(QString(), this);
    _chinese = new ClickButton(bilingual("CHINESE", "中文"), this);
    _chinese->setOnPressed([] { LocaleSetting::setChinese(); });
    _english = new ClickButton(bilingual("ENGLISH", "英文"), this);
    _english->setOnPressed([] { LocaleSetting::setEnglish(); });
    _licences = new ClickButton(bilingual("LICENCES", "许可证"), this);
    _licences->setObjectName(QStringLiteral("licencesButton"));
    _licences->setAccessibleName(bilingual("Third-party software and licences", "第三方软件及许可证"));
    _licences->setOnPressed([this] { _openLicences(); });

    _rename = new ClickButton(bilingual("CHANNEL RENAME", "通道重命名"), this);
    _rename->setOnPressed([this] { _openRename(); });
    _role = new ClickButton(QString(), this);
    // No handler is set here for this button or for _restore: _redraw() installs or removes both
    // handlers as the connection state changes.
    _password = new ClickButton(bilingual("CONNECT PASSWORD", "设置连接密码"), this);
    for (int i = 0; i < kReserveButtons; ++i) {
        auto* button = new CheckButton(QString(), this);
        button->setRadii(30, 30);
        // The index is captured by value, because the loop variable is gone by the time the button
        // is pressed.
        button->setOnChanged([this, i](bool checked) { _reservePressed(i, checked); });
        _reserve[i] = button;
    }
    _restore = new ClickButton(bilingual("RESTORE FACTORY SETTINGS", "恢复出厂设置"), this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 24, 0, 24);
    layout->addStretch(1);
    layout->addWidget(_makeColumn({_version, _model, _firmware, _activation, _chinese, _english, _licences}));
    layout->addStretch(1);
    layout->addWidget(
        _makeColumn({_rename, _role, _password, _reserve[0], _reserve[1], _reserve[2], _restore}));
    layout->addStretch(1);

    // The callback captures this, so the registration must not outlive the page; that is why its
    // handle is a member. Register only after all widgets exist, since _redraw() uses them without
    // null checks.
    _deviceListener = Device::instance().addListener([this] { _redraw(); });
    _redraw();
}

// Spreads the entries evenly over the column's height with a stretch before the first, between
// neighbours and after the last: seven entries get eight stretches. The entries move from the page
// to the column, which then owns them.
QWidget* AboutPage::_makeColumn(const std::initializer_list<QWidget*>& entries)
{
    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    for (QWidget* entry : entries) {
        entry->setParent(column);
        layout->addWidget(entry);
        layout->addStretch(1);
    }
    return column;
}

// Must stay repeatable: it sets every text and state afresh and adds nothing to what an earlier
// run left behind.
void AboutPage::_redraw()
{
    const Device& device = Device::instance();
    _version->setText(bilingual("Version: ", "软件版本: ") + QString::fromLatin1(build_version::kAboutText));
    _model->setText(bilingual("Model: ", "机型: ") + visibleText(ParameterView::model()));
    _firmware->setText(bilingual("Firmware: ", "固件: ") + visibleText(ParameterView::firmware()));
    QString activation = bilingual("Activation Date: ", "激活日期: ") + QString::fromStdString(device.activationDate());
    if (device.expired())
        activation += bilingual(" (warranty expired)", "（已过保修期）");
    _activation->setText(activation);

    // Every role other than kNormalRole is shown as professional.
    _role->setText(Device::roleId == kNormalRole ? bilingual("NORMAL", "普通模式") : bilingual("PROFESSIONAL", "专业模式"));
    // Offline they say why they cannot run; during the download (the
    // initialisation dialog covers the page) they wait for it.
    if (ParameterView::downloaded() || !ParameterView::connected()) {
        _password->setOnPressed([this] { _openPassword(); });
        _restore->setOnPressed([this] { _openRestore(); });
    } else {
        // Reached only while connected with the download unfinished. The next redraw after the
        // download puts the handlers back.
        _password->setOnPressed(nullptr);
        _restore->setOnPressed(nullptr);
    }
    const std::array<QString, kReserveButtons> fallback{bilingual("RESERVE 1", "预留1"), bilingual("RESERVE 2", "预留2"),
                                                        bilingual("RESERVE 3", "预留3")};
    for (int i = 0; i < kReserveButtons; ++i) {
        // The device may have no name for a button; the numbered fallback then stands in, so index
        // 0 shows "RESERVE 1".
        const auto name = device.reserveButtonName(i);
        _reserve[i]->setText(name ? QString::fromStdString(*name) : fallback[i]);
        _reserve[i]->setEnabled(device.reserveButtonEnabled(i));
        _reserve[i]->setChecked(device.reserveButtonChecked(i));
    }
}

void AboutPage::_reservePressed(int i, bool checked)
{
    if (!OfflineGuard::allows(OfflineGuard::Command::ReserveButton))
        return; // the button keeps its state: it shows what the store holds
    DeviceSession::instance().setReserveButton(i, checked);
}

void AboutPage::_openRename()
{
    if (!OfflineGuard::allows(OfflineGuard::Command::Rename))
        return;
    (new RenameDialog(this))->open();
}

void AboutPage::_openPassword()
{
    if (!OfflineGuard::allows(OfflineGuard::Command::PasswordChange))
        return;
    auto* dialog = new ChangePasswordDialog(this);
    // CANCEL closes the dialog with an empty result, so the value is tested before it is read. The
    // callback captures nothing and therefore does not depend on the page.
    dialog->setOnClosed([](ModalOverlay::Result result) {
        if (result && *result == 1)
            Toast::showText(bilingual("New connect password set on the DSP", "DSP的连接密码已更改"));
    });
    dialog->open();
}

// The only dialog here opened without OfflineGuard, since the licence texts come from the
// program's own resources.
void AboutPage::_openLicences() { (new LicenceDialog(this))->open(); }

void AboutPage::_openRestore()
{
    if (!OfflineGuard::allows(OfflineGuard::Command::FactoryRestore))
        return;
    auto* dialog = new RestoreDialog(this);
    dialog->setOnClosed([](ModalOverlay::Result result) {
        if (result && *result == 1)
            Toast::showText(bilingual("Factory settings restored on the DSP", "DSP已恢复出厂设置"));
    });
    dialog->open();
}

} // namespace korvell
