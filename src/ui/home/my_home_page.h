#pragma once

#include "core/session/device_session.h"
#include "core/util/listener_handle.h"
#include "ui/home/preset_saver.h"

#include <QPointer>

#include <array>
#include <QWidget>

namespace korvell {

class CommandBar;
class HeaderBar;
class DownloadDialog;
class PageArea;

// The one screen of the console: the header bar (drag area, logo, connection,
// close), the command bar (IMPORT, SAVE, the page selectors, INPUT and MODE,
// WRITE) and the page area. It owns the flows that span the system: connecting
// (device dialog, then the initialisation dialog), WRITE, SAVE, IMPORT and
// VERIFY. WRITE and IMPORT refuse to run while no DSP is linked; WRITE, SAVE
// and IMPORT end with a toast naming what was done. Ctrl+Z undoes the last edit, Ctrl+Shift+Z and Ctrl+Y redo it, anywhere
// on the screen; a new history (mode switch, download, import, factory
// restore) is announced by a toast when something could have been undone.
//
// The root builds it anew when the language changes; the selected page is
// remembered across that rebuild.
class MyHomePage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPageCount = 4;
    static constexpr const char* kPresetExtension = PresetSaver::kExtension;

    explicit MyHomePage(const QString& title, QWidget* parent = nullptr);
    ~MyHomePage() override;

    QString title() const { return _title; }
    int pageIndex() const { return _pageIndex; }
    // The page at index (0..3), built now if it was not yet shown.
    QWidget* page(int index);
    HeaderBar* headerBar() const { return _header; }
    CommandBar* commandBar() const { return _commandBar; }

    // The WRITE flow: choose a mode memory, store the working set there and tell
    // the DSP to store its parameters in it.
    void saveDsp();

    // VERIFY: reads the device's settings again and shows where they differ.
    void verifyDevice();

    // The page selected by the last home screen (0 at start).
    static int rememberedPage() { return _rememberedPage; }
    static void forgetRememberedPage() { _rememberedPage = 0; }

private:
    // One function per page, so a page is swapped in with a one-line change.
    QWidget* _buildInputOutputPage();
    QWidget* _buildEqualizerPage();
    QWidget* _buildDelayPhasePage();
    QWidget* _buildAboutPage();

    QWidget* _ensurePage(int index);
    void _changeTab(int index);
    void _connectOrDisconnect();
    void _openDownloadDialog(DeviceSession::DownloadCause cause);
    void _savePreset();
    void _importPreset();
    void _sendConsoleValues();
    // After a connection, while the console holds changes the DSP has not
    // seen: the DSP's values are compared, not downloaded, and the installer
    // chooses which win.
    void _checkAtConnection();
    void _onHistoryReset(int reason, bool hadSteps);
    // A download that cannot be used: say so, end the initialisation and close the link.
    void _onDownloadFailed(DeviceSession::DownloadFailure failure);

    QString _title;
    int _pageIndex = 0;
    HeaderBar* _header = nullptr;
    CommandBar* _commandBar = nullptr;
    PageArea* _pages = nullptr;
    std::array<QWidget*, kPageCount> _built{}; // by page index; null until first shown
    QPointer<DownloadDialog> _downloadDialog;
    ListenerHandle _downloadStarted;
    ListenerHandle _downloadFailed;
    ListenerHandle _historyReset;

    static inline int _rememberedPage = 0;
};

} // namespace korvell
