#pragma once

#include "core/util/listener_handle.h"
#include "core/verify/device_verification.h"
#include "ui/home/modal_overlay.h"

#include <optional>

class QLabel;
class QProgressBar;
class QTreeWidget;

namespace korvell {

class ClickButton;

// "Verify with device": reads the DSP's settings again and lists where they
// differ from the console's, grouped by mode and output, with a count. Two ways
// out: "TAKE THE DEVICE'S VALUES" (the console adopts them, closes with
// kTookDeviceValues) and "SEND THE CONSOLE'S VALUES" (closes with
// kSendConsoleValues; the home screen imports and checks again). CANCEL, Esc or
// a click beside it leaves everything as it was. A check that cannot finish
// closes it with a toast that says why; the console's values stay.
//
// At a connection while the console holds changes the DSP has not seen, the
// same check reads the DSP's download in place of the download into the store
// and offers the same two ways out; leaving without a choice keeps the
// console's values (the home screen then ends the link). When both agree it
// closes by itself with kNothingToChoose.
class VerifyDialog : public ModalOverlay {
    Q_OBJECT

public:
    enum class Purpose { Check, Connection };

    static constexpr int kTookDeviceValues = 1;
    static constexpr int kSendConsoleValues = 2;
    static constexpr int kNothingToChoose = 3;

    explicit VerifyDialog(QWidget* host, Purpose purpose = Purpose::Check);
    ~VerifyDialog() override;

    // Starts the check; closes at once (with a toast) when none can start.
    void start();
    // What the check found (tests drive it directly).
    void showResult(const DeviceVerification::Result& result);

    QTreeWidget* list() const { return _list; }
    QLabel* status() const { return _status; }
    ClickButton* takeButton() const { return _take; }
    ClickButton* sendButton() const { return _send; }
    ClickButton* cancelButton() const { return _cancel; }

    // The toast for a check that ended without a list.
    static QString failureText(DeviceVerification::Outcome outcome);

protected:
    void dispose() override;

private:
    void _fill(const DeviceVerification::Result& result);

    Purpose _purpose;
    QLabel* _status = nullptr;
    QProgressBar* _bar = nullptr;
    QTreeWidget* _list = nullptr;
    ClickButton* _take = nullptr;
    ClickButton* _send = nullptr;
    ClickButton* _cancel = nullptr;
    ListenerHandle _progress;
    std::optional<DeviceParameterSet> _device;
};

} // namespace korvell
