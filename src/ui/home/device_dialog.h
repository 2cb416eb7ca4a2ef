#pragma once

#include "core/bus/topic_subscription.h"
#include "core/link/scan_result.h"
#include "ui/home/modal_overlay.h"
#include "ui/home/scheduled_timer.h"

#include <chrono>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace korvell {

class BluetoothLECommunicator;

// "Device List": scans for DSPs, lists each device once (in the order first
// seen, "--" until it advertises a name), and connects to the one tapped. While
// a connection attempt runs (10 seconds at most, or until the link drops) the
// list is inert. When the device asks for its password a field appears with the
// focus; the sixth digit sends it and hides the field. A wrong password shows a
// toast and drops the link; an accepted connection closes the dialog with true.
// Closing it in any way stops the scan.
class DeviceDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr int kPasswordLength = 6;

    explicit DeviceDialog(QWidget* host);
    ~DeviceDialog() override;

    const std::vector<ScanResult>& scanResults() const { return _scanResults; }
    int connectingIndex() const { return _connectingIndex; }
    bool passwordRequested() const { return _passwordRequested; }
    QListWidget* list() const { return _list; }
    QLineEdit* passwordField() const { return _password; }
    // The title shown for entry i ("--" for a device without a name).
    QString entryTitle(int i) const;

protected:
    void dispose() override;

private:
    void _onScanResult(const ScanResult& result);
    void _onTap(QListWidgetItem* item);
    void _onAuthenticate(int payload);
    void _onPasswordChanged(const QString& text);
    void _redraw();

    BluetoothLECommunicator& _transport;
    std::vector<ScanResult> _scanResults;
    int _connectingIndex = -1;
    bool _passwordRequested = false;
    ScheduledTimer _connectTimer;
    TopicSubscription _authentication;
    TopicSubscription _connection;
    QLineEdit* _password = nullptr;
    QListWidget* _list = nullptr;
};

} // namespace korvell
