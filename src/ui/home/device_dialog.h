#pragma once

#include "core/session/device_session.h"
#include "core/util/listener_handle.h"
#include "ui/home/modal_overlay.h"
#include "ui/home/scheduled_timer.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;

namespace korvell {

class ClickButton;

// "Device List": scans for DSPs (saying so while it does), lists each device
// once with its signal strength, strongest first ("--" until it advertises a
// name; equal strengths keep the order first seen; strengths are refreshed at
// most once a second), and connects to the one tapped. While a connection
// attempt runs (10 seconds at most, or until the link drops) the list is
// inert. When the device asks for its password a labelled field appears with
// the focus and the rule (exactly six digits); the sixth digit sends it and
// hides the field, Enter on fewer digits (or pasting more) says the rule in
// the error line and sends nothing. A wrong password
// shows a toast, drops the link and keeps the field open with the error in it;
// six new digits then connect to the same device again and answer its
// password request by themselves. An accepted connection closes the dialog
// with true; CANCEL, Escape or a click outside close it without a result.
// Closing it in any way stops the scan.
class DeviceDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr std::chrono::seconds kStrengthRefresh{1};

    explicit DeviceDialog(QWidget* host);
    ~DeviceDialog() override;

    const std::vector<ScanResult>& scanResults() const { return _scanResults; }
    int connectingIndex() const { return _connectingIndex; }
    bool passwordRequested() const { return _passwordRequested; }
    QListWidget* list() const { return _list; }
    QLineEdit* passwordField() const { return _password; }
    // The password prompt: its label, the field and the error line.
    QWidget* passwordPrompt() const { return _prompt; }
    QLabel* passwordError() const { return _passwordError; }
    QLabel* scanStatus() const { return _status; }
    ClickButton* cancelButton() const { return _cancel; }
    // The title shown for entry i ("--" for a device without a name).
    QString entryTitle(int i) const;

protected:
    void dispose() override;

private:
    void _onScanResult(const ScanResult& result);
    void _onTap(QListWidgetItem* item);
    void _onAuthentication(DeviceSession::Authentication answer);
    void _onPasswordChanged(const QString& text);
    // Enter in the prompt.
    void _submitPassword();
    void _showPasswordError(const QString& text);
    void _redraw();
    // Strongest first, equal strengths in the order they were; the device being
    // connected keeps its mark.
    void _sortByStrength();
    void _showStatus();
    // Connects again to the device whose password was wrong.
    void _retry();

    DeviceSession& _session;
    std::vector<ScanResult> _scanResults;
    int _connectingIndex = -1;
    bool _passwordRequested = false;
    // After a wrong password: the device to try again and the digits typed for it.
    std::string _retryDeviceId;
    std::optional<int> _retryPassword;
    bool _scanning = true;
    ScheduledTimer _strengthTimer;
    ScheduledTimer _connectTimer;
    ListenerHandle _authentication;
    ListenerHandle _linkDown;
    QWidget* _prompt = nullptr;
    QLineEdit* _password = nullptr;
    QLabel* _passwordError = nullptr;
    QLabel* _status = nullptr;
    QProgressBar* _busy = nullptr;
    QListWidget* _list = nullptr;
    ClickButton* _cancel = nullptr;
};

} // namespace korvell
