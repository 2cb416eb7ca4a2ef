/*
 * Reads the DSP's parameter set into a separate set and reports how it differs from the store.
 * start() and startAtConnection() both pass through _begin(), which routes the next download to
 * _onDownload(); bus messages, Device notifications and one timer then move the check on. Its
 * result leaves through _finish(). _reading and _done have separate lives: after cancel() or a
 * timeout _done is empty while _reading stays set, so a late download is still taken in here.
 * adopt() is a separate step that copies a set into the store.
 */
#include "core/verify/device_verification.h"

#include "core/bus/topic_bus.h"
#include "core/bus/topics.h"
#include "core/compare/parameter_comparison.h"
#include "core/history/history.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/link/session_password.h"
#include "core/models/device.h"
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/init_message.h"
#include "core/protocol/message_center.h"
#include "core/session/report_applier.h"
#include "core/store/data_center.h"
#include "core/store/device_baseline.h"
#include "core/util/console.h"
#include "core/util/local_clock.h"

namespace korvell {

namespace {
// Two of these are 0 but belong to different topics: kLinkDown is a payload of kConnection, the
// password values are payloads of kAuthenticate.
constexpr int kLinkDown = 0;
constexpr int kPasswordNeeded = 0;
constexpr int kPasswordWrong = -1;
} // namespace

DeviceVerification& DeviceVerification::instance()
{
    // Lives until the process ends, like the notifiers.
    static DeviceVerification* verification = new DeviceVerification();
    return *verification;
}

DeviceVerification::DeviceVerification()
    : _authentication(topics::kAuthenticate, [this](int payload) { _onAuthenticate(payload); }),
      _connection(topics::kConnection, [this](int payload) { _onConnection(payload); })
{
    // Every piece of the download keeps a waiting check alive. Before the
    // greeting nothing is awaited yet: a redraw then (the end of an import
    // refreshes every screen) must not replace the greeting's timer.
    _progress = Device::instance().addListener([this] {
        if (_reading && _greeted)
            _armTimeout();
    });
}

bool DeviceVerification::start(Done done)
{
    DeviceVerification& self = instance();
    // _done, not _reading, marks a check as running here, so a new one may start after cancel() or
    // a timeout even if the old download is still outstanding.
    if (!DataCenter::connected || !DataCenter::downloaded || self._done)
        return false;
    consoleLine("VERIFY: reading the device");
    self._begin(std::move(done));
    const std::uint64_t serial = Scheduler::current().serial();
    // The serial tells which scheduler the timer id belongs to; _stopTimer() compares it before it
    // cancels.
    self._timerScheduler = serial;
    self._timer = Scheduler::current().startTimer(kSettle, [] {
        DeviceVerification& me = instance();
        // The timer has fired, so its id is forgotten before _greet() arms the next one.
        me._timer = Scheduler::kNoTimer;
        me._greet();
    });
    return true;
}

bool DeviceVerification::startAtConnection(Done done)
{
    DeviceVerification& self = instance();
    if (!DataCenter::connected || DataCenter::downloaded || self._done)
        return false;
    consoleLine("VERIFY: the console holds changes the device has not seen; reading the device");
    self._begin(std::move(done));
    // The download is on its way without a greeting.
    self._greeted = true;
    // With _greeted set, each Device notification restarts this wait.
    self._armTimeout();
    return true;
}

void DeviceVerification::_begin(Done done)
{
    _done = std::move(done);
    _reading = true;
    _greeted = false;
    ReportApplier::instance().routeNextDownload(
        [](std::optional<DeviceParameterSet> device) { instance()._onDownload(std::move(device)); });
    // cancel() leaves its timer running. Left alone, it would later end this new check with
    // NoAnswer.
    _stopTimer();
}

void DeviceVerification::_greet()
{
    // A check cancelled during kSettle still has _reading set and greets all the same; only one
    // that has ended stops here.
    if (!_reading)
        return;
    _greeted = true;
    if (!MessageCenter::sendMessage(InitMessage(LocalClock::now()))) {
        _endReading();
        _finish(Result{Outcome::LinkLost, {}, {}});
        return;
    }
    consoleLine("VERIFY: greeting sent, waiting for the device");
    _armTimeout();
}

void DeviceVerification::cancel()
{
    // The download may still come: it stays off the store until it does.
    instance()._done = nullptr;
}

void DeviceVerification::abandon()
{
    DeviceVerification& self = instance();
    self._done = nullptr;
    self._endReading();
}

bool DeviceVerification::running()
{
    // _reading alone is not enough, since it stays true after cancel() and after a timeout.
    const DeviceVerification& self = instance();
    return self._reading && self._done;
}

void DeviceVerification::_onAuthenticate(int payload)
{
    if (!_reading)
        return;
    if (payload == kPasswordNeeded) {
        if (const std::optional<int> pin = SessionPassword::current()) {
            MessageCenter::sendMessage(AuthenticateMessage(*pin));
            return;
        }
        _refuse(Outcome::PasswordUnknown);
    } else if (payload == kPasswordWrong) {
        _refuse(Outcome::PasswordRejected);
    }
}

void DeviceVerification::_refuse(Outcome outcome)
{
    // The reading ends before the disconnect, so the link-down message that follows finds _reading
    // false and does not report LinkLost as well.
    _endReading();
    _finish(Result{outcome, {}, {}});
    // The DSP now waits for a password and ignores every command: the link is
    // ended, so the console does not look connected while nothing arrives.
    BluetoothLECommunicator::instance().disconnect();
}

void DeviceVerification::_onConnection(int payload)
{
    if (payload != kLinkDown || !_reading)
        return;
    _endReading();
    _finish(Result{Outcome::LinkLost, {}, {}});
}

void DeviceVerification::_onDownload(std::optional<DeviceParameterSet> device)
{
    _reading = false;
    _stopTimer();
    if (!device) {
        _finish(Result{Outcome::DownloadBroken, {}, {}});
        return;
    }
    Result result;
    // The comparison must come before device is moved into the result below. No differences gives
    // Agreed and marks the baseline as in step; a single one gives Differs and leaves the baseline
    // alone.
    result.differences = ParameterComparison::compare(DeviceParameterSet::fromStore(), *device);
    result.outcome = result.differences.empty() ? Outcome::Agreed : Outcome::Differs;
    if (result.outcome == Outcome::Agreed)
        DeviceBaseline::inStep();
    consoleLine("VERIFY: " + std::to_string(result.differences.size()) + " differences");
    result.device = std::move(*device);
    _finish(std::move(result));
}

void DeviceVerification::_armTimeout()
{
    // Only one timer runs at a time, and each call starts the full wait again: with the last
    // notification 15 s after the greeting, NoAnswer comes at 35 s, not at 20 s.
    _stopTimer();
    _timerScheduler = Scheduler::current().serial();
    _timer = Scheduler::current().startTimer(kAnswerTimeout, [] {
        DeviceVerification& me = instance();
        me._timer = Scheduler::kNoTimer;
        // A download still on its way stays off the store; only the wait ends.
        me._finish(Result{Outcome::NoAnswer, {}, {}});
    });
}

void DeviceVerification::_stopTimer()
{
    // An id from another scheduler could name a different timer in the current one, so it is only
    // forgotten, not cancelled.
    if (_timer != Scheduler::kNoTimer && _timerScheduler == Scheduler::current().serial())
        Scheduler::current().cancel(_timer);
    _timer = Scheduler::kNoTimer;
}

void DeviceVerification::_endReading()
{
    _reading = false;
    _stopTimer();
    ReportApplier::instance().stopRouting();
}

void DeviceVerification::_finish(Result result)
{
    // _done is emptied before the call, so the callback can start another check, which start()
    // refuses while _done is set. After cancel() there is nothing to call.
    Done done = std::exchange(_done, nullptr);
    if (done)
        done(result);
}

void DeviceVerification::adopt(const DeviceParameterSet& device)
{
    // The store is filled first and the screens are told last, so that what they redraw is the new
    // set.
    device.writeToStore();
    DataCenter::selectMode(device.activeIndex);
    History::reset(History::ResetReason::DeviceValues);
    DeviceBaseline::inStep();
    Device::refresh();
    TopicBus::instance().publish(topics::kDataUpdated, 0);
}

} // namespace korvell
