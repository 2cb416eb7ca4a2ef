#pragma once

#include "core/bus/topic_subscription.h"
#include "core/compare/parameter_difference.h"
#include "core/store/device_parameter_set.h"
#include "core/util/listener_handle.h"
#include "core/util/scheduler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace korvell {

// VERIFY: reads the DSP's whole parameter set again exactly as at connection
// (the greeting, this session's password if the DSP asks for it, and the
// download) and compares it with the console's values, which stay untouched.
// The download of a check never reaches the store, even when the check was
// cancelled or gave up meanwhile; a lost link ends that.
class DeviceVerification {
public:
    enum class Outcome {
        Agreed,           // no differences
        Differs,          // differences lists them
        NotLinked,        // nothing was asked: no initialised link, or a check runs
        LinkLost,         // the link dropped before the download was complete
        PasswordUnknown,  // the DSP asked for a password this session does not know (link ended)
        PasswordRejected, // the DSP refused this session's password (link ended)
        DownloadBroken,   // the download arrived but could not be read
        NoAnswer,         // nothing arrived for kAnswerTimeout
    };

    struct Result {
        Outcome outcome = Outcome::NotLinked;
        DeviceParameterSet device;                   // with Agreed and Differs
        std::vector<ParameterDifference> differences; // with Differs
    };
    using Done = std::function<void(const Result&)>;

    // Commands the editors still hold back go out before the greeting.
    static constexpr std::chrono::milliseconds kSettle{150};
    // Longest silence of the DSP while a check waits (the download keeps it alive).
    static constexpr std::chrono::milliseconds kAnswerTimeout{20000};

    // Starts a check; done hears its result once (asynchronously). Returns
    // false, without calling done, when there is no initialised link or a
    // check is already running.
    static bool start(Done done);
    // The check at connection: the DSP that has just accepted the link sends
    // its download by itself, which goes into a separate set and is compared
    // with the console's values instead of replacing them. Returns false,
    // without calling done, unless a link is up and not yet initialised and no
    // check runs.
    static bool startAtConnection(Done done);
    // The running check's result is dropped; done is not called.
    static void cancel();
    static bool running();
    // Ends any check at once: nothing is waited for or kept off the store any
    // more, and done is not called (the link it read from is gone for good).
    static void abandon();

    // The console adopts the device's values: the store takes the set, the
    // device's mode becomes active, a new history starts and every screen
    // redraws. The link is in step with the DSP from then on.
    static void adopt(const DeviceParameterSet& device);

    static DeviceVerification& instance();

private:
    DeviceVerification();

    // Routes the next download into a separate set and marks the check as running.
    void _begin(Done done);
    void _greet();
    void _onAuthenticate(int payload);
    void _refuse(Outcome outcome);
    void _onConnection(int payload);
    void _onDownload(std::optional<DeviceParameterSet> device);
    void _armTimeout();
    void _stopTimer();
    void _finish(Result result);
    void _endReading();

    TopicSubscription _authentication;
    TopicSubscription _connection;
    ListenerHandle _progress;
    Done _done;
    bool _reading = false; // greeting sent (or about to be), download not yet in
    bool _greeted = false; // the greeting went out: the answer timeout runs
    Scheduler::TimerId _timer = Scheduler::kNoTimer;
    std::uint64_t _timerScheduler = 0;
};

} // namespace korvell
