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
// attempt runs the list is inert; an attempt that gets no answer for
// kConnectTimeout is given up, the link dropped, and the status line says so.
// When the device asks for its password a labelled field appears with the
// focus and the rule (exactly six digits), and the wait is the installer's (no
// timeout); the sixth digit answers the request, Enter on fewer digits (or
// pasting more) says the rule in the error line and sends nothing. Digits
// typed while no request is waiting (the link dropped after a wrong password,
// or is being set up again) are kept for the device: the dialog connects to it
// again if no attempt runs, and its next request gets them. A wrong password
// shows a toast, drops the link and keeps the field open with the error in it.
// An accepted connection closes the dialog with true; CANCEL, Escape or a
// click outside close it without a result. Closing it in any way stops the
// scan.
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
    // Six digits typed: they answer the request waiting on the link, or wait for the next one.
    void _submitPassword(int password);
    void _onLinkDown();
    // Waits kConnectTimeout for the device; then the attempt is given up.
    void _startAttemptTimer();
    // Enter in the prompt.
    void _onPasswordEntered();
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
    // The device on the link has asked for the password and has not been answered.
    bool _requestWaiting = false;
    // After a wrong password: the device to try again. Digits typed while no
    // request was waiting, for the device's next one.
    std::string _retryDeviceId;
    std::optional<int> _retryPassword;
    bool _scanning = true;
    // The last attempt was given up for want of an answer.
    bool _attemptFailed = false;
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
