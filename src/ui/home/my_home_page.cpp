#include "ui/home/my_home_page.h"

#include "core/history/history.h"
#include "core/models/device.h"
#include "core/models/effect.h"
#include "core/models/source.h"
#include "core/preset/config.h"
#include "core/session/parameter_view.h"
#include "core/util/console.h"
#include "ui/home/command_bar.h"
#include "ui/home/connection_area.h"
#include "ui/home/device_dialog.h"
#include "ui/home/file_dialogs.h"
#include "ui/home/header_bar.h"
#include "ui/home/import_dialog.h"
#include "ui/home/download_dialog.h"
#include "ui/home/offline_guard.h"
#include "ui/home/page_area.h"
#include "ui/home/preset_saver.h"
#include "ui/home/selector_box.h"
#include "ui/home/verify_dialog.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/localization/bilingual.h"
#include "ui/localization/preset_error_text.h"
#include "ui/pages/about/about_page.h"
#include "ui/pages/delay_phase/delay_phase_page.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/input_output/input_output_page.h"
#include "ui/shell/history_keys.h"
#include "ui/shell/toast.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>

#include <filesystem>

namespace korvell {

namespace {
std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

QString describe(const ModalOverlay::Result& result)
{
    if (!result)
        return QStringLiteral("null");
    return *result ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

MyHomePage::MyHomePage(const QString& title, QWidget* parent) : QWidget(parent), _title(title)
{
    // The session (and through it the transport and the BLE facade) exists from
    // the start, so no platform event is missed.
    DeviceSession& session = DeviceSession::instance();
    session.prepareLink();

    _header = new HeaderBar(this);
    _header->connectionArea()->setOnPressed([this] { _connectOrDisconnect(); });
    _commandBar = new CommandBar(this);
    // Pages are built when first shown (see _ensurePage): a start builds one.
    _pages = new PageArea(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_header);
    layout->addWidget(_commandBar);
    layout->addWidget(_pages, 1);

    _commandBar->importButton()->setOnPressed([this] { _importPreset(); });
    _commandBar->saveButton()->setOnPressed([this] { _savePreset(); });
    _commandBar->writeButton()->setOnPressed([this] { saveDsp(); });
    for (int i = 0; i < kPageCount; ++i)
        _commandBar->pageButton(i)->setOnChanged([this, i](bool) { _changeTab(i); });
    _commandBar->sourceSelector()->setOnChosen([](int source) { Source::set(source); });
    _commandBar->modeSelector()->setOnChosen([](int mode) { Effect::set(mode); });

    _header->setOnVerify([this] { verifyDevice(); });

    // Anywhere on the home screen; an open dialog keeps the keys to itself.
    HistoryKeys::install(this);
    _historyReset = History::instance().addResetListener([this](History::ResetReason reason, bool hadSteps) {
        _onHistoryReset(static_cast<int>(reason), hadSteps);
    });

    _downloadStarted = session.onDownloadStarted([this](DeviceSession::DownloadCause cause) { _openDownloadDialog(cause); });
    _downloadFailed =
        session.onDownloadFailed([this](DeviceSession::DownloadFailure failure) { _onDownloadFailed(failure); });
    _changeTab(_rememberedPage);
}

MyHomePage::~MyHomePage() = default;

QWidget* MyHomePage::_buildInputOutputPage() { return new InputOutputPage(this); }

QWidget* MyHomePage::_buildEqualizerPage() { return new EqualizerPage(this); }

QWidget* MyHomePage::_buildDelayPhasePage() { return new DelayPhasePage(this); }

QWidget* MyHomePage::_buildAboutPage() { return new AboutPage(this); }

QWidget* MyHomePage::page(int index) { return index >= 0 && index < kPageCount ? _ensurePage(index) : nullptr; }

QWidget* MyHomePage::_ensurePage(int index)
{
    QWidget*& page = _built[static_cast<std::size_t>(index)];
    if (page)
        return page;
    // A page reads everything it shows from the store when it is built, so
    // one built late shows what changed before it existed.
    switch (index) {
    case 0:
        page = _buildInputOutputPage();
        break;
    case 1:
        page = _buildEqualizerPage();
        break;
    case 2:
        page = _buildDelayPhasePage();
        break;
    default:
        page = _buildAboutPage();
        break;
    }
    _pages->addPage(page);
    return page;
}

void MyHomePage::_changeTab(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    _pageIndex = index;
    _rememberedPage = index;
    _pages->showPage(_ensurePage(index));
    _commandBar->showPage(index);
}

void MyHomePage::_connectOrDisconnect()
{
    if (ParameterView::connected()) {
        DeviceSession::instance().disconnect();
        return;
    }
    auto* dialog = new DeviceDialog(this);
    dialog->setDismissible(true);
    // The dialog may outlive a home screen rebuilt meanwhile.
    QPointer<MyHomePage> home(this);
    dialog->setOnClosed([home](ModalOverlay::Result result) {
        if (result && *result) {
            // Nothing the console holds is replaced without the installer's choice.
            if (home && DeviceSession::instance().consoleHoldsUnseenChanges()) {
                home->_checkAtConnection();
                return;
            }
            DeviceSession::instance().announceDownload(DeviceSession::DownloadCause::Connection);
            return;
        }
        // Whatever the attempt left behind is taken down.
        DeviceSession::instance().disconnect();
    });
    dialog->open();
}

void MyHomePage::_openDownloadDialog(DeviceSession::DownloadCause cause)
{
    if (_downloadDialog && !_downloadDialog->isFinished())
        return; // one download at a time
    _downloadDialog = new DownloadDialog(this, cause == DeviceSession::DownloadCause::FactoryRestore);
    _downloadDialog->open();
}

void MyHomePage::_onDownloadFailed(DeviceSession::DownloadFailure failure)
{
    const QString text =
        failure == DeviceSession::DownloadFailure::Damaged
            ? bilingual("The DSP's settings arrived damaged (checksum error). The link was closed: please connect "
                        "again.",
                        "DSP参数传输出错（校验和错误）。连接已断开，请重新连接。")
            : bilingual("The DSP's settings arrived incomplete. The link was closed: please connect again.",
                        "DSP参数不完整。连接已断开，请重新连接。");
    if (_downloadDialog && !_downloadDialog->isFinished())
        _downloadDialog->fail(text);
    else
        Toast::showText(text);
    // The console cannot work with a device whose settings it does not know;
    // a new connection brings a new download.
    DeviceSession::instance().disconnect();
}

void MyHomePage::saveDsp()
{
    if (!OfflineGuard::allows(OfflineGuard::Command::Write))
        return;
    auto* dialog = new WriteModeDialog(this);
    dialog->setOnClosed([](ModalOverlay::Result result) {
        if (!result)
            return;
        // The link may have dropped while the dialog was open.
        if (!OfflineGuard::allows(OfflineGuard::Command::Write) || !DeviceSession::instance().writeMode(*result))
            return;
        Toast::showText(bilingual("Mode %1 written to the DSP", "模式%1已写入DSP").arg(*result + 1));
    });
    dialog->open();
}

void MyHomePage::_savePreset() { PresetSaver::save(this); }

void MyHomePage::_importPreset()
{
    // IMPORT writes the preset into the DSP; without one it would only look done.
    if (!OfflineGuard::allows(OfflineGuard::Command::Import))
        return;
    const std::optional<QString> chosen = FileDialogs::current().openFile(this, QLatin1String(kPresetExtension));
    if (!chosen)
        return;
    const PresetResult loaded = Config::load(toPath(*chosen));
    if (!loaded) {
        // A broken file changes nothing and nothing is imported.
        Toast::showText(bilingual("The preset was not loaded: ", "预设未载入：") + PresetErrorText::describe(loaded));
        return;
    }
    History::reset(History::ResetReason::Import);
    auto* dialog = new ImportDialog(this);
    const QString name = QFileInfo(*chosen).fileName();
    dialog->setOnClosed([name](ModalOverlay::Result result) {
        consoleLine(("ImportDialog " + describe(result)).toStdString());
        if (result && *result == 1)
            Toast::showText(bilingual("%1 imported into the DSP", "%1已导入DSP").arg(name));
    });
    dialog->open();
    DeviceSession::instance().announceStoreReplaced();
    Device::refresh(); // the selectors and every page show the loaded store at once
    dialog->start();
}

void MyHomePage::verifyDevice()
{
    if (!OfflineGuard::allows(OfflineGuard::Command::Verify))
        return;
    auto* dialog = new VerifyDialog(this);
    QPointer<MyHomePage> home(this);
    dialog->setOnClosed([home](ModalOverlay::Result result) {
        if (home && result && *result == VerifyDialog::kSendConsoleValues)
            home->_sendConsoleValues();
    });
    dialog->open();
    dialog->start();
}

void MyHomePage::_checkAtConnection()
{
    auto* dialog = new VerifyDialog(this, VerifyDialog::Purpose::Connection);
    QPointer<MyHomePage> home(this);
    dialog->setOnClosed([home](ModalOverlay::Result result) {
        DeviceSession& session = DeviceSession::instance();
        if (result == VerifyDialog::kTookDeviceValues || result == VerifyDialog::kNothingToChoose) {
            session.finishConnection();
            return;
        }
        if (result == VerifyDialog::kSendConsoleValues && home) {
            session.finishConnection();
            home->_sendConsoleValues();
            return;
        }
        // No choice made, or the check could not finish: the console keeps its
        // values and does not stay linked to a DSP that holds others.
        session.disconnect();
    });
    dialog->open();
    dialog->start();
}

void MyHomePage::_sendConsoleValues()
{
    // The import carries the mode slots; the working set goes into its own first.
    DeviceSession::instance().keepWorkingMode();
    auto* dialog = new ImportDialog(this);
    QPointer<MyHomePage> home(this);
    dialog->setOnClosed([home](ModalOverlay::Result result) {
        consoleLine(("ImportDialog " + describe(result)).toStdString());
        if (!result || *result != 1)
            return; // the import dialog has said what went wrong
        // The device runs the console's mode, then shows by itself that both agree.
        DeviceSession::instance().sendActiveMode();
        if (home)
            home->verifyDevice();
    });
    dialog->open();
    dialog->start();
}

void MyHomePage::_onHistoryReset(int reason, bool hadSteps)
{
    if (!hadSteps)
        return;
    switch (static_cast<History::ResetReason>(reason)) {
    case History::ResetReason::ModeSwitch:
        Toast::showText(bilingual("Another mode is active: undo starts anew.", "已切换模式，撤销记录重新开始。"));
        break;
    case History::ResetReason::Download:
        Toast::showText(bilingual("The device's settings were loaded: undo starts anew.",
                                  "已载入设备参数，撤销记录重新开始。"));
        break;
    case History::ResetReason::Import:
        Toast::showText(bilingual("The preset was loaded: undo starts anew.", "已载入预设，撤销记录重新开始。"));
        break;
    case History::ResetReason::FactoryRestore:
        Toast::showText(bilingual("Factory settings restored: undo starts anew.", "已恢复出厂设置，撤销记录重新开始。"));
        break;
    case History::ResetReason::DeviceValues:
        Toast::showText(bilingual("The console took the device's values: undo starts anew.",
                                  "已采用设备参数，撤销记录重新开始。"));
        break;
    }
}

} // namespace korvell
