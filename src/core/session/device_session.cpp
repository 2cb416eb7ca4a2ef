/*
 * Turns the screens' calls into messages, transport commands and store changes, and turns the
 * integer payloads of the topic bus back into typed callbacks. Hardly any state lives here: the
 * link flag, the progress and the modes are in DataCenter, the password is in SessionPassword. A
 * connection runs from connect() through onAuthentication(), with enterPassword() when the DSP
 * asks for it, to either a download into the store or checkAtConnection() and finishConnection().
 * The numeric payloads below have to agree with those ReportApplier publishes as plain numbers.
 */
#include "core/session/device_session.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/compare/parameter_comparison.h"
#include "core/history/history.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/link/session_password.h"
#include "core/models/device.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/password_message.h"
#include "core/protocol/v1/reserve1_message.h"
#include "core/protocol/v1/reserve2_message.h"
#include "core/protocol/v1/reserve3_message.h"
#include "core/protocol/v1/reset_message.h"
#include "core/protocol/v1/save_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"
#include "core/store/device_baseline.h"

#include <memory>
#include <utility>

namespace korvell {

namespace {
// "kite-topic-authenticate" payloads.
constexpr int kAccepted = 1;
constexpr int kPasswordNeeded = 0;
constexpr int kPasswordWrong = -1;
// "kite-topic-connection" payloads: a link that went down, an initialised one.
constexpr int kLinkDown = 0;
// ReportApplier publishes the same 3 after a whole download, so listeners see a checked and a
// downloaded connection alike.
constexpr int kInitialised = 3;
// "kite-topic-init-started" payloads.
constexpr int kAfterConnection = 0;
constexpr int kAfterFactoryRestore = 1;

// Each reserve button has its own message type, so the index picks the class; an index outside 0
// ... 2 sends nothing.
void sendReserve(int i, bool checked)
{
    switch (i) {
    case 0:
        MessageCenter::sendMessage(Reserve1Message(checked));
        break;
    case 1:
        MessageCenter::sendMessage(Reserve2Message(checked));
        break;
    case 2:
        MessageCenter::sendMessage(Reserve3Message(checked));
        break;
    default:
        break;
    }
}
} // namespace

DeviceSession& DeviceSession::instance()
{
    // Lives until the process ends, like the transport it drives.
    if (!_instance)
        _instance = new DeviceSession();
    return *_instance;
}

// Called for its side effect alone: the first instance() call builds the transport.
void DeviceSession::prepareLink() { BluetoothLECommunicator::instance(); }

void DeviceSession::startScan(std::function<void(const ScanResult&)> onResult)
{
    BluetoothLECommunicator::instance().startScan(std::move(onResult));
}

void DeviceSession::stopScan() { BluetoothLE::stopScan(); }

// stopListen() is the difference from stopScan(): without it, results still under way would go on
// reaching onResult.
void DeviceSession::endScan()
{
    BluetoothLE::stopScan();
    BluetoothLECommunicator::instance().stopListen();
}

void DeviceSession::connect(const std::string& deviceId) { BluetoothLECommunicator::instance().connect(deviceId); }

void DeviceSession::disconnect() { BluetoothLECommunicator::instance().disconnect(); }

// The password is remembered without waiting for the DSP's verdict, which arrives through
// onAuthentication().
void DeviceSession::enterPassword(int password)
{
    MessageCenter::sendMessage(AuthenticateMessage(password));
    SessionPassword::remember(password);
}

void DeviceSession::announceDownload(DownloadCause cause)
{
    TopicBus::instance().publish(topics::kDownloadStarted,
                                 cause == DownloadCause::FactoryRestore ? kAfterFactoryRestore : kAfterConnection);
}

// The in-step flag settles the question without a comparison. Otherwise the store is compared with
// the baseline, so a gain raised by 3 dB and lowered again by 3 dB leaves no difference and counts
// as no change.
bool DeviceSession::consoleHoldsUnseenChanges() const
{
    if (DeviceBaseline::isInStep())
        return false;
    return !ParameterComparison::compare(DeviceParameterSet::fromStore(), DeviceBaseline::values()).empty();
}

// The progress is cleared before the start, so a value left by an earlier download is not shown
// for this one. It stays cleared even when the check cannot start.
bool DeviceSession::checkAtConnection(DeviceVerification::Done done)
{
    resetDownloadProgress();
    return DeviceVerification::startAtConnection(std::move(done));
}

// Publishes no kDataUpdated, unlike a download into the store, because the store was not replaced.
void DeviceSession::finishConnection() { TopicBus::instance().publish(topics::kConnection, kInitialised); }

void DeviceSession::resetDownloadProgress() { DataCenter::downloadProgress = 0.0; }

// True means that the message was handed over, not that the DSP has stored the mode.
bool DeviceSession::writeMode(int index)
{
    if (!_linked())
        return false;
    MessageCenter::sendMessage(SaveMessage(index));
    return true;
}

void DeviceSession::keepWorkingMode() { DataCenter::saveModeTo(DataCenter::activeIndex); }

void DeviceSession::announceStoreReplaced() { TopicBus::instance().publish(topics::kDataUpdated, 0); }

// The sequence calls weak_from_this(), so a shared pointer has to own it. After the return that
// owner is the handle's function: a caller that drops the handle at once stops the import after
// slice 0.
ListenerHandle DeviceSession::import(ImportSequence::Progress onAcknowledged)
{
    auto sequence = std::make_shared<ImportSequence>(std::move(onAcknowledged));
    sequence->start();
    return ListenerHandle([sequence] { sequence->stop(); });
}

void DeviceSession::sendActiveMode() { MessageCenter::sendMessage(EffectMessage(DataCenter::activeIndex)); }

bool DeviceSession::verify(DeviceVerification::Done done)
{
    resetDownloadProgress();
    return DeviceVerification::start(std::move(done));
}

// The store is reset before the history and the redraw, so both start from the new values. No
// download is announced here; the caller does that afterwards.
void DeviceSession::restoreFactorySettings()
{
    MessageCenter::sendMessage(ResetMessage());
    DataCenter::reset();
    History::reset(History::ResetReason::FactoryRestore);
    Device::refresh();
}

bool DeviceSession::changePassword(int password)
{
    // The DSP would never get it, yet the console would greet it with it.
    if (!_linked())
        return false;
    MessageCenter::sendMessage(PasswordMessage(password));
    // The DSP asks for the new one at its next greeting (VERIFY greets again).
    SessionPassword::remember(password);
    return true;
}

// The link is tested before Device is told, so a refused press changes neither the console nor the
// DSP.
bool DeviceSession::setReserveButton(int i, bool checked)
{
    if (!_linked())
        return false;
    Device::setReserveButtonChecked(i, checked);
    sendReserve(i, checked);
    return true;
}

// Renames and slave mode go to Device without a link test here, so they are not refused offline.
void DeviceSession::renameInput(int i, const std::string& text) { Device::instance().setInputName(i, text); }

void DeviceSession::renameOutput(int i, const std::string& text) { Device::instance().setOutputName(i, text); }

void DeviceSession::setBluetoothSlave(bool on) { Device::instance().setBluetoothSlave(on); }

// Accepted can come without a password having been entered, and more than once per connection:
// ReportApplier publishes payload 1 for a correct password and again for the device's identity.
ListenerHandle DeviceSession::onAuthentication(std::function<void(Authentication)> listener)
{
    return _listen(topics::kAuthenticate, [listener = std::move(listener)](int payload) {
        switch (payload) {
        case kAccepted:
            listener(Authentication::Accepted);
            break;
        case kPasswordNeeded:
            listener(Authentication::PasswordNeeded);
            break;
        case kPasswordWrong:
            listener(Authentication::PasswordWrong);
            break;
        default:
            break;
        }
    });
}

// The topic also carries the initialised payload, 3, which has to be filtered out here.
ListenerHandle DeviceSession::onLinkDown(std::function<void()> listener)
{
    return _listen(topics::kConnection, [listener = std::move(listener)](int payload) {
        if (payload == kLinkDown)
            listener();
    });
}

ListenerHandle DeviceSession::onDownloadStarted(std::function<void(DownloadCause)> listener)
{
    return _listen(topics::kDownloadStarted, [listener = std::move(listener)](int payload) {
        // A payload other than kAfterFactoryRestore counts as Connection, the cause that makes the
        // user wait.
        listener(payload == kAfterFactoryRestore ? DownloadCause::FactoryRestore : DownloadCause::Connection);
    });
}

ListenerHandle DeviceSession::onDownloadFinished(std::function<void()> listener)
{
    return _listen(topics::kDownloadFinished, [listener = std::move(listener)](int) { listener(); });
}

ListenerHandle DeviceSession::onDownloadFailed(std::function<void(DownloadFailure)> listener)
{
    return _listen(topics::kDownloadFailed, [listener = std::move(listener)](int reason) {
        listener(reason == topics::kDownloadDamaged ? DownloadFailure::Damaged : DownloadFailure::Incomplete);
    });
}

ListenerHandle DeviceSession::onStoreReplaced(std::function<void()> listener)
{
    return _listen(topics::kDataUpdated, [listener = std::move(listener)](int) { listener(); });
}

// All on...() methods subscribe through here. The handle's function shares ownership of the
// subscription, which keeps it alive until the handle ends it with reset().
ListenerHandle DeviceSession::_listen(const char* topic, std::function<void(int)> handler)
{
    auto subscription = std::make_shared<TopicSubscription>(topic, std::move(handler));
    return ListenerHandle([subscription] { subscription->reset(); });
}

bool DeviceSession::_linked() { return DataCenter::connected; }

} // namespace korvell
